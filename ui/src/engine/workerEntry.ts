// The engine worker: stream iteration for engines that lack it, then the patched worker bundle.
import "../host/polyfills";
import "./generated/pdf.worker.patched.mjs";
