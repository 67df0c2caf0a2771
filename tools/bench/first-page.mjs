// Launch with a file to its first page on the screen, for our program and the desktop's reader
// (evince) on the same file, side by side in one run. "On the screen" is read from the X server's
// own screen: the file's page is one large red block, and the page counts as shown once the screen
// holds that much red. The private X server keeps its screen in a memory-mapped file
// (KORVIA_SCREEN_FILE, see private-display.bash), which is read every few milliseconds: a
// screenshot through X took hundreds of milliseconds on a busy machine (seconds at a high load),
// and the page's arrival was seen only at the end of the grab after it.
//
// Usage: node tools/bench/first-page.mjs EXE RUNS [OTHER_EXE]   (DISPLAY, the session bus and
// KORVIA_SCREEN_FILE set by the caller). OTHER_EXE, another build of ours (an older one, say), is
// measured in the same rounds.

import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, openSync, closeSync, readdirSync, readFileSync, readSync, rmSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

const [exe, runsText, otherExe] = process.argv.slice(2);
const runs = Number(runsText ?? 5);
const SAMPLE = 4; // every SAMPLE-th pixel of every SAMPLE-th row is counted
const POLL_MS = 10; // pause between two readings of the screen
// Counted red pixels that make a page: a quarter of the block at the smallest zoom either program
// starts with.
const RED_PAGE = 2000;
// Generous: on a loaded machine either program can take tens of seconds to show its window.
const TIMEOUT_MS = Number(process.env.FIRST_PAGE_TIMEOUT_MS ?? 90_000);

/** A one-page PDF whose page is mostly one red rectangle. */
function redPagePdf(path) {
  const content = "1 0 0 rg 36 36 540 720 re f";
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
  ];
  let out = "%PDF-1.7\n";
  const offsets = [];
  objects.forEach((body, i) => {
    offsets.push(out.length);
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const o of offsets) out += `${String(o).padStart(10, "0")} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  writeFileSync(path, out, "latin1");
}

/**
 * The X server's screen as its memory-mapped XWD file: 32-bit pixels, rows `stride` bytes apart
 * from `offset`, and where red, green and blue sit in a pixel.
 */
function openScreen(path) {
  if (!path) throw new Error("KORVIA_SCREEN_FILE is not set (tools/bench/firstpage.sh sets it)");
  const fd = openSync(path, "r");
  const header = Buffer.alloc(100);
  if (readSync(fd, header, 0, header.length, 0) !== header.length) throw new Error(`${path}: no XWD header`);
  const field = (i) => header.readUInt32BE(i * 4);
  const [headerSize, width, height, byteOrder, bitsPerPixel, stride] = [field(0), field(4), field(5), field(7), field(11), field(12)];
  const [redMask, greenMask, blueMask, colours] = [field(14), field(15), field(16), field(19)];
  if (bitsPerPixel !== 32) throw new Error(`${path}: ${bitsPerPixel} bits per pixel, not 32`);
  // The byte of a pixel a one-byte mask selects, in the file's byte order (0: least significant first).
  const byteOf = (mask) => {
    const shift = Math.log2(mask & -mask);
    if (mask >>> shift !== 0xff || shift % 8 !== 0) throw new Error(`${path}: colour mask ${mask.toString(16)} is not one byte`);
    return byteOrder === 0 ? shift / 8 : 3 - shift / 8;
  };
  return { fd, width, height, stride, offset: headerSize + colours * 12, red: byteOf(redMask), green: byteOf(greenMask), blue: byteOf(blueMask) };
}

/** Red pixels on the screen, counting every SAMPLE-th pixel of every SAMPLE-th row. */
function redPixels(screen) {
  const row = Buffer.alloc(screen.width * 4);
  let count = 0;
  for (let y = 0; y < screen.height; y += SAMPLE) {
    readSync(screen.fd, row, 0, row.length, screen.offset + y * screen.stride);
    for (let i = 0; i < row.length; i += 4 * SAMPLE) {
      if (row[i + screen.red] > 180 && row[i + screen.green] < 80 && row[i + screen.blue] < 80) count += 1;
    }
  }
  return count;
}

const CLOCK_TICKS = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());

/** A process's children, from every one of its threads. */
function childrenOf(pid) {
  let threads;
  try {
    threads = readdirSync(`/proc/${pid}/task`);
  } catch {
    return []; // already gone
  }
  const children = [];
  for (const tid of threads) {
    try {
      children.push(...readFileSync(`/proc/${pid}/task/${tid}/children`, "utf8").split(" ").filter(Boolean).map(Number));
    } catch {
      // the thread ended meanwhile
    }
  }
  return children;
}

/**
 * Processor time (user + system, ms) that `pid` and every process below it have used so far,
 * children already ended included, in all and by process name. On a busy machine the time to the page stretches with the
 * load, while the work each launch asks of the processor stays nearly the same.
 */
function processorMs(pid) {
  const byName = {};
  const pending = [pid];
  while (pending.length > 0) {
    const next = pending.pop();
    let stat;
    try {
      stat = readFileSync(`/proc/${next}/stat`, "utf8");
    } catch {
      continue;
    }
    // Fields after the command name (which may hold spaces): utime is the 14th field of the line.
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
    const ticks = Number(fields[11]) + Number(fields[12]) + Number(fields[13]) + Number(fields[14]);
    byName[name] = (byName[name] ?? 0) + (ticks * 1000) / CLOCK_TICKS;
    pending.push(...childrenOf(next));
  }
  return { total: Object.values(byName).reduce((sum, ms) => sum + ms, 0), byName };
}

/**
 * Our program's own launch steps from its KORVIA_BENCH log (stderr, with the UI's console on
 * stdout), in milliseconds after `startedAtUs` (wall clock, µs): the host's start-up marks, the
 * UI's launch marks (the engine's worker, the document's opening, the first page drawn and the
 * frame after it), the window shown, and the first time the UI sent each of the commands that
 * open a file and keep its place. `page-painted` is the start of the host's last frame begun before
 * the page was seen on the screen (`onScreenMs` after the start): the paint that put it there,
 * whose end the probe may see before the host logs it.
 */
function launchSteps(logText, startedAtUs, onScreenMs) {
  const steps = {};
  const at = (name, us) => {
    if (!(name in steps)) steps[name] = (Number(us) - startedAtUs) / 1000;
  };
  for (const line of logText.split("\n")) {
    // The UI's lines come through the console, behind the web view's own prefix.
    const start = line.indexOf("korvia-bench ");
    if (start < 0) continue;
    const [, kind, us, rest = ""] = line.slice(start).trim().split(" ");
    // "paint <start> <end>": a frame of the host's window.
    if (kind === "mark") at(rest, us);
    else if (kind === "paint") {
      const ms = (Number(us) - startedAtUs) / 1000;
      if (ms <= onScreenMs && !(steps["page-painted"] >= ms)) steps["page-painted"] = ms;
    }
    else if (kind === "window-shown") at("window-shown", us);
    else if (kind === "command") {
      const name = rest.replace(/^\/+/, "").split(/[/?]/)[0];
      if (["take_pending_files", "stat_file", "open_file_handle", "position_set"].includes(name)) at(name, us);
    }
  }
  return steps;
}

/**
 * Milliseconds from starting `command` to the red page on the screen, and with `logPath` our
 * program's launch steps from its log. Both programs are polled the same way; `polls` collects the
 * time each reading of the screen took.
 */
async function timeToPage(screen, polls, command, args, env, logPath) {
  // The previous program's window can still be on the screen for a moment after it was killed:
  // each launch starts once the screen holds no page.
  const clearBy = performance.now() + 10_000;
  while (redPixels(screen) > RED_PAGE) {
    if (performance.now() > clearBy) throw new Error("the previous page stayed on the screen for 10 s");
    await sleep(POLL_MS);
  }
  const startedAtUs = Date.now() * 1000;
  const started = performance.now();
  const log = logPath ? openSync(logPath, "w") : "ignore";
  const child = spawn(command, args, {
    env: logPath ? { ...env, KORVIA_BENCH: "1", KORVIA_CONSOLE: "1" } : env,
    stdio: ["ignore", log, log],
    detached: true,
  });
  if (logPath) closeSync(log);
  try {
    while (performance.now() - started < TIMEOUT_MS) {
      const before = performance.now();
      const red = redPixels(screen);
      polls.push(performance.now() - before);
      if (red > RED_PAGE) {
        const ms = performance.now() - started;
        const cpu = processorMs(child.pid);
        return { ms, cpuMs: cpu.total, cpuByName: cpu.byName, steps: logPath ? launchSteps(readFileSync(logPath, "utf8"), startedAtUs, ms) : {} };
      }
      if (child.exitCode !== null) throw new Error(`${command} exited with ${child.exitCode}`);
      await sleep(POLL_MS);
    }
    throw new Error(`${command}: the page was not on the screen within ${TIMEOUT_MS} ms`);
  } finally {
    try {
      process.kill(-child.pid, "SIGKILL");
    } catch {
      // already gone
    }
    await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.once("exit", resolve)));
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const work = mkdtempSync(join(tmpdir(), "korvia-first-page-"));
const screen = openScreen(process.env.KORVIA_SCREEN_FILE);
const polls = [];
try {
  const file = join(work, "red-page.pdf");
  redPagePdf(file);
  const results = { ours: [], evince: [], other: [], steps: [], otherSteps: [], cpu: { ours: [], evince: [], other: [], oursByName: [], otherByName: [] } };
  const loadAtStart = loadavg()[0];
  // One unmeasured launch each first, so both run with warm caches.
  for (let run = 0; run <= runs; run++) {
    const env = {
      ...process.env,
      XDG_CONFIG_HOME: join(work, `config${run}`),
      XDG_DATA_HOME: join(work, `data${run}`),
      // One cache folder for every run (the unmeasured first one fills it), as a user's is: shader
      // and other caches stay warm, while settings and data start empty each time.
      XDG_CACHE_HOME: join(work, "cache"),
      GDK_BACKEND: "x11",
    };
    const ours = await timeToPage(screen, polls, exe, [file], env, join(work, `ours${run}.log`));
    const evince = await timeToPage(screen, polls, "evince", [file], env);
    const other = otherExe
      ? await timeToPage(screen, polls, otherExe, [file], { ...env, XDG_CACHE_HOME: join(work, "cache-other") }, join(work, `other${run}.log`))
      : null;
    if (run > 0) {
      results.ours.push(ours.ms);
      results.evince.push(evince.ms);
      results.cpu.ours.push(ours.cpuMs);
      results.cpu.oursByName.push(ours.cpuByName);
      if (other) results.cpu.otherByName.push(other.cpuByName);
      results.cpu.evince.push(evince.cpuMs);
      if (other) results.cpu.other.push(other.cpuMs);
      if (other) results.other.push(other.ms);
      if (other) results.otherSteps.push(other.steps);
      results.steps.push(ours.steps);
    }
  }
  const ours = median(results.ours);
  const evince = median(results.evince);
  const verdict = ours <= evince ? "ok" : "MISSED";
  const range = (values) => `min=${Math.min(...values).toFixed(0)} max=${Math.max(...values).toFixed(0)}`;
  console.log(
    `first_page_on_screen_ms median=${ours.toFixed(0)} ${range(results.ours)} runs=${results.ours.length} ` +
      `(evince ${evince.toFixed(0)}; target <= evince = ${evince.toFixed(0)}: ${verdict}; warm caches, ` +
      `screen read every ${POLL_MS} ms + ${median(polls).toFixed(1)} ms median reading, one-page red file)`,
  );
  if (results.other.length) {
    const other = median(results.other);
    console.log(
      `first_page_on_screen_other_ms median=${other.toFixed(0)} ${range(results.other)} runs=${results.other.length} ` +
        `(${otherExe}; ratio to evince ${(other / evince).toFixed(2)})`,
    );
  }
  console.log(
    `first_page_processor_ms median=${median(results.cpu.ours).toFixed(0)} ${range(results.cpu.ours)} ` +
      `(evince ${median(results.cpu.evince).toFixed(0)}` +
      (results.cpu.other.length ? `; other ${median(results.cpu.other).toFixed(0)} ${range(results.cpu.other)}` : "") +
      `; user + system time of the program's processes until the page was seen, ${1000 / CLOCK_TICKS} ms steps)`,
  );
  // Which of our processes used it: the median of each over the runs (0 where one had ended
  // unreaped or never ran).
  const byNameLine = (label, runs) => {
    const names = [...new Set(runs.flatMap((byName) => Object.keys(byName)))];
    const medians = names.map((name) => ({ name, ms: median(runs.map((byName) => byName[name] ?? 0)) }));
    console.log(`${label} ${medians.sort((a, b) => b.ms - a.ms).map(({ name, ms }) => `${name.replace(/\s+/g, "_")}=${ms.toFixed(0)}`).join(" ")}`);
  };
  byNameLine("first_page_processor_by_process_ms", results.cpu.oursByName);
  if (results.cpu.otherByName.length) byNameLine("first_page_processor_by_process_other_ms", results.cpu.otherByName);
  // Where our launch spends its time: the median of each step over the runs that logged it.
  const stepLine = (label, runSteps, onScreen) => {
    const names = [...new Set(runSteps.flatMap((steps) => Object.keys(steps)))];
    const medians = names
      .map((name) => ({ name, ms: median(runSteps.map((steps) => steps[name]).filter((v) => v !== undefined)) }))
      .sort((a, b) => a.ms - b.ms);
    console.log(`${label} ${medians.map(({ name, ms }) => `${name}=${ms.toFixed(0)}`).join(" ")} page_on_screen=${onScreen.toFixed(0)}`);
  };
  stepLine("first_page_on_screen_steps_ms", results.steps, ours);
  if (results.other.length) stepLine("first_page_on_screen_other_steps_ms", results.otherSteps, median(results.other));
  console.log(`first_page_on_screen_load_average start=${loadAtStart.toFixed(2)} end=${loadavg()[0].toFixed(2)} (1-minute)`);
  console.log(
    `first_page_on_screen_ratio median=${(ours / evince).toFixed(2)} runs=${results.ours.length} (ours / evince; target <= 1.00: ${verdict})`,
  );
} finally {
  closeSync(screen.fd);
  // FIRST_PAGE_KEEP=1 keeps each launch's log for a closer look.
  if (process.env.FIRST_PAGE_KEEP) console.log(`first_page_on_screen_logs ${work}`);
  else rmSync(work, { recursive: true, force: true });
}
