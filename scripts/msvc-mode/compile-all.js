#!/usr/bin/env node
// Compiles, syntax only, and preprocesses for the text check below, each of the
// project's sources in a compile_commands.json (scripts/preset-layout.sh writes
// one as a Visual Studio preset sets the project up), with its target's own
// definitions and include folders and the clang flags after "--"; as many at once
// as there are processors. Each error says what cl.exe makes of the same code.
// Usage: node compile-all.js COMPILE_COMMANDS|none ROOT [EXTRA_SOURCE...] -- CLANG_FLAGS...
//   EXTRA_SOURCE: a source only Visual Studio builds, with the project's include folders.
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
for (const entry of commandsFile === "none" ? [] : JSON.parse(fs.readFileSync(commandsFile, "utf8"))) {
  const file = path.resolve(entry.directory, entry.file);
  const own = definitionsAndIncludes(entry);
  const key = file + "\0" + [...own].sort().join("\0");
  if (!projectDirs.some(d => file.startsWith(d)) || seen.has(key)) continue;
  seen.add(key);
  jobs.push({ file, own });
}
const projectIncludes = ["host", "hostsim", "plugin", "plugin/presets", "tests"].map(d => "-I" + path.join(root, d));
for (const file of extra) jobs.push({ file: path.resolve(file), own: projectIncludes });

// clang's flag for a warning, and what cl.exe makes of the same code.
const cl = (re, what) => [re, `cl.exe /W4 warning ${what}, an error under /WX`];
const clWarnings = [
  cl(/^-Wshadow/, "C4456-C4459 (a declaration hides another name)"),
  cl(/^-Wunused-parameter$/, "C4100 (unreferenced parameter)"),
  cl(/^-Wunused-(but-set-)?variable$/, "C4189 (local variable initialized but not referenced)"),
  cl(/^-Wunreachable-code/, "C4702 (unreachable code)"),
  cl(/^-W(shorten-64-to-32|implicit-(int-|float-|int-float-)?conversion|float-conversion)$/, "C4244/C4267 (possible loss of data)"),
  cl(/^-Wsign-compare$/, "C4018/C4389 (signed/unsigned mismatch)"),
  [/^-W(vla-extension|gnu-[\w-]+|pedantic)$/, "a GNU extension: cl.exe rejects it"],
];
function explain(line) {
  const m = line.match(/^(.*?:\d+:\d+: error: .*) \[-Werror,(-W[\w-]+)\]$/);
  if (!m) return line;
  const known = clWarnings.find(([re]) => re.test(m[2]));
  return `${m[1]} [${m[2]}]${known ? ` = ${known[1]}` : ""}`;
}

// What clang takes in MSVC mode without a word, and cl.exe rejects, in the
// source's preprocessed text (-E -dD: no comments, only the branches cl.exe
// compiles, and their #defines), string and character literals skipped. Taken on
// a line of the project's own if the line as written has it too, or is a #define:
// a system header's macro expanded there (offsetof, GoogleTest's TEST) is not.
const gccOnly = /\b(__attribute__|__builtin_\w+|__u?int128(_t)?|__typeof(__)?)\b/g;
const written = new Map();
function textCheck(preprocessed) {
  const found = [];
  let file = "", line = 0, own = false;
  for (const text of preprocessed.split("\n")) {
    const marker = text.startsWith("# ") && text.match(/^# (\d+) "(.*)"(.*)$/);
    if (marker) {
      [line, file, own] = [Number(marker[1]), marker[2], !/ 3\b/.test(marker[3]) && !marker[2].startsWith("<")];
      if (own && !written.has(file)) written.set(file, fs.readFileSync(path.resolve(root, file), "utf8").split("\n"));
      continue;
    }
    const at = line++;
    if (!own || !text.includes("__")) continue;
    const code = text.replace(/"(\\.|[^"\\])*"|'(\\.|[^'\\])*'/g, s => " ".repeat(s.length));
    const as = text.startsWith("#define") ? code : written.get(file)[at - 1] || "";
    for (const m of code.matchAll(gccOnly))
      if (as.includes(m[1])) found.push(`${file}:${at}:${m.index + 1}: error: ${m[1]} is GCC's: cl.exe rejects it [text check]`);
  }
  return found;
}

const preprocess = clangFlags.filter(f => f !== "-fsyntax-only").concat("-E", "-dD");
const clang = argv => new Promise(resolve => {
  const child = spawn("clang++", argv, { cwd: root });
  const got = { out: "", err: "" };
  child.stdout.on("data", d => (got.out += d));
  child.stderr.on("data", d => (got.err += d));
  child.on("close", code => resolve({ ...got, code }));
});
async function refused(job) {
  const [syntax, pre] = await Promise.all([clang([...clangFlags, ...job.own, job.file]), clang([...preprocess, ...job.own, job.file])]);
  const found = textCheck(pre.out).concat(pre.code && !syntax.code ? [`${pre.err}clang -E failed`] : []);
  const text = (syntax.out + syntax.err + found.map(f => f + "\n").join("")).split(root + path.sep).join("");
  if (text.trim()) {
    process.stdout.write(text.split("\n").map(explain).join("\n"));
    console.log(`check-msvc-mode: ${path.relative(root, job.file)}: refused in MSVC mode`);
  }
  return text.trim() !== "";
}

if (jobs.length === 0) {
  console.log(`check-msvc-mode: ${commandsFile} lists none of the project's sources`);
  process.exit(1);
}
const started = Date.now();
const width = Math.max(1, Number(process.env.MSVC_MODE_JOBS) || os.cpus().length);
let next = 0, failed = 0;
const worker = async () => {
  while (next < jobs.length) if (await refused(jobs[next++])) failed++;
};
Promise.all(Array.from({ length: Math.min(width, jobs.length) }, worker)).then(() => {
  const took = `${((Date.now() - started) / 1000).toFixed(1)} s, ${width} at once`;
  if (failed) {
    console.log(`check-msvc-mode: ${failed} of ${jobs.length} compiles refused in MSVC mode (${took})`);
    process.exit(1);
  }
  console.log(`check-msvc-mode: ${jobs.length} compiles of the sources the Visual Studio build compiles pass in MSVC mode (${took})`);
});
