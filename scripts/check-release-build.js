#!/usr/bin/env node
// The archive a release publishes holds a player's build, and the tests check
// that same Rotavo.dll:
//   - release.yml publishes the artifact of windows.yml that a "cpack --preset P"
//     step packs, from P's build folder, built by "cmake --build --preset P";
//   - P, as CMake sets it up, has none of the test-only settings (the tests,
//     the plugin's assertions, Dear ImGui's IM_ASSERT), and Rotavo's sources see
//     no definition of theirs;
//   - the preset the workflow's tests run in compiles Rotavo's sources with the
//     same definitions as P.
// Reads the folders scripts/preset-layout.sh configured for each preset.
//
// Usage: node scripts/check-release-build.js LAYOUT_ROOT
//   where LAYOUT_ROOT/layout-<preset> holds each preset's layout; prints the
//   presets to lay out first when called with --presets.
"use strict";
const fs = require("fs");
const path = require("path");

const root = path.resolve(__dirname, "..");
const read = f => fs.readFileSync(path.join(root, f), "utf8");
const errors = [];
const fail = message => errors.push(message);

// ---- which preset the release publishes, and which the tests run in ---------
const release = read(".github/workflows/release.yml");
const windows = read(".github/workflows/windows.yml");
const downloaded = release.match(/gh run download[^\n]*--name\s+(\S+)/);
if (!/uses:\s*\.\/\.github\/workflows\/windows\.yml/.test(release)) fail("release.yml: does not build with windows.yml");
if (!downloaded) fail("release.yml: no \"gh run download ... --name ARTIFACT\" step to publish");
const artifact = downloaded ? downloaded[1] : "";

const lines = windows.split("\n");
const at = lines.findIndex(l => new RegExp(`^\\s*name:\\s*${artifact.replace(/[-.]/g, "\\$&")}\\s*$`).test(l));
const uploaded = new Set();
for (let k = at + 1; at >= 0 && k < lines.length && !/^\s*-\s/.test(lines[k]); k++)
  for (const m of lines[k].matchAll(/\bbuild\/([^/\s]+)\//g)) uploaded.add(m[1]);
if (uploaded.size !== 1) fail(`windows.yml: the artifact ${artifact} is not taken from one build folder (${[...uploaded].join(", ") || "none"})`);
const folder = [...uploaded][0];

const presets = JSON.parse(read("CMakePresets.json"));
const configure = new Map(presets.configurePresets.map(p => [p.name, p]));
const binaryDir = name => {
  for (let p = configure.get(name); p; p = configure.get([].concat(p.inherits || [])[0]))
    if (p.binaryDir) return p.binaryDir.replace("${sourceDir}/", "");
  return null;
};
const packed = [...windows.matchAll(/cpack --preset\s+([\w-]+)/g)].map(m => m[1]);
const published = packed.find(p => binaryDir(p) === `build/${folder}`);
if (!published) fail(`windows.yml: no "cpack --preset P" step packs build/${folder}, where ${artifact} is taken from`);
else if (!new RegExp(`cmake --build --preset\\s+${published}\\b`).test(windows))
  fail(`windows.yml: ${published}'s archive is published, but no step builds it with "cmake --build --preset ${published}"`);
const testPresets = new Map(presets.testPresets.map(p => [p.name, p.configurePreset]));
const tested = [...new Set([...windows.matchAll(/ctest --preset\s+([\w-]+)/g)].map(m => testPresets.get(m[1])))].filter(Boolean);
if (tested.length === 0) fail("windows.yml: no ctest step");

if (process.argv[2] === "--presets") {
  console.log([published, ...tested].filter(Boolean).join("\n"));
  process.exit(errors.length ? 1 : 0);
}

// ---- what each preset compiles Rotavo with -----------------------------------
const layoutRoot = process.argv[2];
function layout(preset) {
  const dir = path.join(layoutRoot, `layout-${preset}`);
  const cache = {};
  for (const m of fs.readFileSync(path.join(dir, "CMakeCache.txt"), "utf8").matchAll(/^(\w+):\w+=(.*)$/gm)) cache[m[1]] = m[2];
  const sources = new Map();
  for (const e of JSON.parse(fs.readFileSync(path.join(dir, "compile_commands.json"), "utf8"))) {
    const cmd = e.command || e.arguments.join(" ");
    if (!/ -o \S*\/Rotavo\.dir\//.test(cmd)) continue;
    const defs = [...cmd.matchAll(/(?:^|\s)-D(\S+)/g)].map(m => m[1].replace(/\\"/g, '"')).filter(d => !/_EXPORTS$/.test(d));
    sources.set(path.relative(root, path.resolve(e.directory, e.file)), defs.sort());
  }
  if (sources.size === 0) fail(`${preset}: CMake lists no source of Rotavo`);
  return { cache, sources };
}
const on = v => /^(ON|1|TRUE|YES|Y)$/i.test(v || "");
const testOnly = ["ROTAVO_BUILD_TESTS", "ROTAVO_ASSERTIONS", "ROTAVO_IMGUI_ASSERTS"];
const testOnlyDefinition = /^(IMGUI_USER_CONFIG|ROTAVO_ASSERTIONS)=/;

if (published) {
  const player = layout(published);
  for (const name of testOnly)
    if (on(player.cache[name])) fail(`${published} (the archive release.yml publishes) is configured with ${name}=ON, a test-only setting`);
  for (const [file, defs] of player.sources)
    for (const d of defs.filter(d => testOnlyDefinition.test(d)))
      fail(`${published} (the archive release.yml publishes) compiles ${file} with -D${d}, a test-only setting`);
  for (const preset of tested.filter(p => p !== published)) {
    const other = layout(preset);
    for (const [file, defs] of player.sources) {
      const theirs = other.sources.get(file);
      if (!theirs) { fail(`${preset}, where the tests run, does not compile ${file} into Rotavo`); continue; }
      const extra = theirs.filter(d => !defs.includes(d)), missing = defs.filter(d => !theirs.includes(d));
      if (extra.length || missing.length)
        fail(`${preset}, where the tests run, compiles ${file} into Rotavo otherwise than ${published}, whose archive is published: ` +
             [...extra.map(d => `+${d}`), ...missing.map(d => `-${d}`)].join(" ") + " (the tests would check another Rotavo.dll)");
    }
  }
}

for (const e of errors) console.log(`check-release-build: ${e}`);
if (errors.length) process.exit(1);
console.log(`check-release-build: release.yml publishes ${published}'s archive (build/${folder}), built without test-only settings; ` +
            `the tests run in ${tested.join(", ")}, which compile Rotavo's sources the same way`);
