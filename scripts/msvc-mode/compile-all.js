#!/usr/bin/env node
// Compiles, syntax only, each of the project's sources listed in a
// compile_commands.json (scripts/preset-layout.sh writes one as a Visual Studio
// preset sets the project up), with each target's own definitions and include
// folders, and the clang flags given after "--". Runs as many compiles at once
// as there are processors, and names, beside each error, the cl.exe warning it
// stands for.
//
// Usage: node compile-all.js COMPILE_COMMANDS ROOT [EXTRA_SOURCE...] -- CLANG_FLAGS...
//   EXTRA_SOURCE: a source only Visual Studio builds (so not in the list), compiled
//   with the project's include folders.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawn } = require("child_process");

const args = process.argv.slice(2);
const dash = args.indexOf("--");
const [commandsFile, root, ...extra] = args.slice(0, dash);
const clangFlags = args.slice(dash + 1);

// The project's own folders; Dear ImGui's backends and other third-party code are
// compiled elsewhere, or with warnings off.
const projectDirs = ["plugin", "host", "hostsim", "tests"].map(d => path.join(root, d) + path.sep);
// Definitions only the Linux build makes.
const linuxOnly = /^(\w+_EXPORTS|GTEST_HAS_PTHREAD)(=|$)/;

function definitionsAndIncludes(entry) {
  const words = entry.arguments || entry.command.match(/(?:[^\s"\\]|\\.|"(?:[^"\\]|\\.)*")+/g);
  const out = [];
  for (let k = 0; k < words.length; k++) {
    const w = words[k].replace(/\\(.)/g, "$1");
    const take = (flag, value) => out.push(flag + value.replace(/^"(.*)"$/, "$1").replace(/\\"/g, '"'));
    if (w === "-D" || w === "-I") take(w, words[++k]);
    else if (/^-[DI]./.test(w)) take(w.slice(0, 2), w.slice(2));
  }
  return out.filter(a => !(a.startsWith("-D") && linuxOnly.test(a.slice(2))));
}

const jobs = [];
const seen = new Set();
for (const entry of JSON.parse(fs.readFileSync(commandsFile, "utf8"))) {
  const file = path.resolve(entry.directory, entry.file);
  if (!projectDirs.some(d => file.startsWith(d))) continue;
  const own = definitionsAndIncludes(entry);
  const key = file + "\0" + [...own].sort().join("\0");
  if (seen.has(key)) continue;
  seen.add(key);
  jobs.push({ file, own });
}
const projectIncludes = ["host", "hostsim", "plugin", "tests"].map(d => "-I" + path.join(root, d));
for (const file of extra) jobs.push({ file: path.resolve(file), own: projectIncludes });

// clang's flag for a warning, and the cl.exe warnings it stands for.
const clWarnings = [
  [/^-Wshadow/, "C4456-C4459 (a declaration hides another name)"],
  [/^-Wunused-parameter$/, "C4100 (unreferenced parameter)"],
  [/^-Wunused-(but-set-)?variable$/, "C4189 (local variable initialized but not referenced)"],
  [/^-Wunreachable-code/, "C4702 (unreachable code)"],
  [/^-W(shorten-64-to-32|implicit-int-conversion|float-conversion|implicit-float-conversion|implicit-int-float-conversion)$/,
    "C4244/C4267 (conversion, possible loss of data)"],
  [/^-Wsign-compare$/, "C4018/C4389 (signed/unsigned mismatch)"],
];
function explain(line) {
  const m = line.match(/^(.*?:\d+:\d+: error: .*) \[-Werror,(-W[\w-]+)\]$/);
  if (!m) return line;
  const cl = clWarnings.find(([re]) => re.test(m[2]));
  return `${m[1]} [${m[2]}]${cl ? ` = cl.exe /W4 warning ${cl[1]}, an error under /WX` : ""}`;
}

const relative = line => line.split(root + path.sep).join("");
let running = 0, next = 0, failed = 0;
const started = Date.now();
const width = Math.max(1, Number(process.env.MSVC_MODE_JOBS) || os.cpus().length);
function startNext() {
  while (running < width && next < jobs.length) {
    const job = jobs[next++];
    running++;
    const clang = spawn("clang++", [...clangFlags, ...job.own, job.file], { cwd: root });
    let text = "";
    clang.stdout.on("data", d => (text += d));
    clang.stderr.on("data", d => (text += d));
    clang.on("close", code => {
      running--;
      const rel = path.relative(root, job.file);
      if (code !== 0 || text.trim()) {
        failed += code !== 0;
        process.stdout.write(relative(text).split("\n").map(explain).join("\n"));
        console.log(`check-msvc-mode: ${rel}: ${code !== 0 ? "refused" : "warnings"} in MSVC mode`);
      }
      if (next < jobs.length) startNext();
      else if (running === 0) finish();
    });
  }
}
function finish() {
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  if (failed) {
    console.log(`check-msvc-mode: ${failed} of ${jobs.length} compiles refused in MSVC mode (${seconds} s, ${width} at once)`);
    process.exit(1);
  }
  console.log(`check-msvc-mode: ${jobs.length} compiles of the sources the Visual Studio build compiles pass in MSVC mode (${seconds} s, ${width} at once)`);
}
if (jobs.length === 0) {
  console.log(`check-msvc-mode: ${commandsFile} lists none of the project's sources`);
  process.exit(1);
}
startNext();
