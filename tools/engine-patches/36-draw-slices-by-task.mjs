// A drawing on the screen ran each slice of its operator list (about 15 ms of work) in an animation
// frame of its own, the first one included, so even a page drawn in one slice waited for a frame,
// and one in ten slices for ten: on a machine whose frames come slowly the drawing took as long as
// the frames did. Our pages are drawn on a canvas of their own and shown when complete, so a slice
// runs in a task of its own instead: the page thread still yields between slices (input and the
// frames run in between), without waiting for a frame. A cancelled drawing's next slice sees the
// cancellation and stops, as before.
export default {
  name: "draw-slices-by-task",
  file: "pdf.mjs",
  insertions: [
    {
      at: "  _scheduleNext() {\n§    if (this._useRequestAnimationFrame) {",
      text: [
        "    if (this._useRequestAnimationFrame && typeof MessageChannel === \"function\") {",
        "      const slice = new MessageChannel();",
        "      slice.port1.onmessage = () => {",
        "        slice.port1.close();",
        "        this._nextBound().catch(this._cancelBound);",
        "      };",
        "      slice.port2.postMessage(null);",
        "      return;",
        "    }",
        "",
      ].join("\n"),
    },
  ],
};
