// WebKitGTK's ReadableStream cannot be iterated with `for await`; pdf.js and our own readers rely on it.

interface IterableStreamProto {
  getReader(): ReadableStreamDefaultReader<unknown>;
  values?: (options?: { preventCancel?: boolean }) => AsyncIterableIterator<unknown>;
  [Symbol.asyncIterator]?: () => AsyncIterableIterator<unknown>;
}

function values(
  this: ReadableStream<unknown>,
  options?: { preventCancel?: boolean },
): AsyncIterableIterator<unknown> {
  const reader = this.getReader();
  const preventCancel = options?.preventCancel === true;
  let finished = false;
  const iterator: AsyncIterableIterator<unknown> = {
    async next() {
      if (finished) return { done: true, value: undefined };
      try {
        const result = await reader.read();
        if (result.done) {
          finished = true;
          reader.releaseLock();
        }
        return result.done ? { done: true, value: undefined } : { done: false, value: result.value };
      } catch (err) {
        finished = true;
        reader.releaseLock();
        throw err;
      }
    },
    async return(value?: unknown) {
      if (!finished) {
        finished = true;
        if (preventCancel) {
          reader.releaseLock();
        } else {
          const cancelled = reader.cancel(value);
          reader.releaseLock();
          await cancelled;
        }
      }
      return { done: true, value };
    },
    [Symbol.asyncIterator]() {
      return iterator;
    },
  };
  return iterator;
}

/** Adds `values()` and async iteration to a ReadableStream prototype that lacks them. */
export function installStreamIteration(proto: IterableStreamProto): void {
  if (typeof proto.values !== "function") {
    Object.defineProperty(proto, "values", { value: values, writable: true, configurable: true });
  }
  if (typeof proto[Symbol.asyncIterator] !== "function") {
    Object.defineProperty(proto, Symbol.asyncIterator, {
      value: proto.values,
      writable: true,
      configurable: true,
    });
  }
}

if (typeof ReadableStream !== "undefined") {
  installStreamIteration(ReadableStream.prototype as unknown as IterableStreamProto);
}
