// The engine worker: stream iteration for engines that lack it, the hook that builds page texts,
// then the patched worker bundle.
import "../host/polyfills";
import "./workerPageText";
import "./generated/pdf.worker.patched.mjs";
