import { afterEach, describe, expect, test } from "vitest";
import { installStreamIteration } from "./polyfills";

const proto = ReadableStream.prototype as unknown as Record<PropertyKey, unknown>;
const nativeValues = Object.getOwnPropertyDescriptor(proto, "values");
const nativeIterator = Object.getOwnPropertyDescriptor(proto, Symbol.asyncIterator);

function stripNativeIteration(): void {
  delete proto.values;
  delete proto[Symbol.asyncIterator];
  expect(proto.values).toBeUndefined();
  installStreamIteration(ReadableStream.prototype as never);
}

function streamOf(chunks: string[], onCancel?: (reason: unknown) => void): ReadableStream<string> {
  return new ReadableStream<string>({
    pull(controller) {
      const next = chunks.shift();
      if (next === undefined) controller.close();
      else controller.enqueue(next);
    },
    cancel: onCancel,
  });
}

describe("ReadableStream iteration polyfill", () => {
  afterEach(() => {
    if (nativeValues) Object.defineProperty(proto, "values", nativeValues);
    if (nativeIterator) Object.defineProperty(proto, Symbol.asyncIterator, nativeIterator);
  });

  test("for await reads every chunk and releases the reader", async () => {
    stripNativeIteration();
    const stream = streamOf(["a", "b", "c"]);
    const seen: string[] = [];
    for await (const chunk of stream as unknown as AsyncIterable<string>) seen.push(chunk);
    expect(seen).toEqual(["a", "b", "c"]);
    expect(stream.locked).toBe(false);
  });

  test("breaking out cancels the stream unless preventCancel is given", async () => {
    stripNativeIteration();
    const reasons: unknown[] = [];
    const stream = streamOf(["a", "b"], (r) => reasons.push(r));
    for await (const _chunk of stream as unknown as AsyncIterable<string>) break;
    expect(reasons).toHaveLength(1);
    expect(stream.locked).toBe(false);

    const kept = streamOf(["a", "b"], (r) => reasons.push(r));
    const iterator = (kept as unknown as { values(o: object): AsyncIterableIterator<string> }).values({
      preventCancel: true,
    });
    expect((await iterator.next()).value).toBe("a");
    await iterator.return?.();
    expect(reasons).toHaveLength(1);
    const reader = kept.getReader();
    expect((await reader.read()).value).toBe("b");
  });

  test("a stream error reaches the loop", async () => {
    stripNativeIteration();
    const stream = new ReadableStream({
      pull() {
        throw new Error("broken pipe");
      },
    });
    const drain = async () => {
      for await (const _chunk of stream as unknown as AsyncIterable<unknown>) void _chunk;
    };
    await expect(drain()).rejects.toThrow("broken pipe");
  });

  test("leaves a native implementation alone", () => {
    const before = proto[Symbol.asyncIterator];
    installStreamIteration(ReadableStream.prototype as never);
    expect(proto[Symbol.asyncIterator]).toBe(before);
  });
});
