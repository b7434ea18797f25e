// node scripts/check-vcpkg-cache.js JS_YAML_DIR [WORKFLOW]
//
// Checks how windows.yml keeps vcpkg's binary cache, which vcpkg's files
// provider only ever adds to: the key's prefix names the runner image
// (ImageOS, not its weekly ImageVersion) and vcpkg.json's baseline, so a new
// image or baseline starts an empty cache; every restore key stays within that
// prefix; the cache folder is listed after the restore, the save runs only when
// the step that compares the folder with that list found packages vcpkg built,
// and that step leaves out the zips of packages no build folder installed.
// Exits 1, saying what is wrong, otherwise prints what it checked.
"use strict";
const fs = require("fs");
const path = require("path");

const yaml = require(path.resolve(process.argv[2], "node_modules", "js-yaml"));
const file = process.argv[3] || ".github/workflows/windows.yml";
const workflow = yaml.load(fs.readFileSync(file, "utf8"));
const problems = [];

const steps = Object.values(workflow.jobs || {}).flatMap(job => job.steps || []);
const find = what => steps.filter(what);
const usesAction = name => step => typeof step.uses === "string" && step.uses.startsWith(name + "@");

const restores = find(usesAction("actions/cache/restore"));
const saves = find(usesAction("actions/cache/save"));
if (restores.length !== 1 || saves.length !== 1) {
  console.log(`${file}: ${restores.length} cache restores and ${saves.length} cache saves, not one of each`);
  process.exit(1);
}
const [restore] = restores;
const [save] = saves;

// The step whose outputs name the key: ${{ steps.ID.outputs.key }}.
const ref = /\$\{\{\s*steps\.([\w-]+)\.outputs\.([\w-]+)\s*\}\}/g;
const refsOf = text => [...String(text).matchAll(ref)].map(m => ({ id: m[1], output: m[2] }));
const keyRefs = refsOf(restore.with.key);
const setup = keyRefs.length ? steps.find(s => s.id === keyRefs[0].id) : undefined;
if (!setup || !setup.run) {
  problems.push("the restore's key comes from no step of this job that runs a script");
} else {
  // The lines that make the image prefix and write the key, and what they are made of.
  const lines = setup.run.split("\n");
  const image = lines.find(l => /^\s*\$image\s*=/.test(l)) || "";
  const key = lines.find(l => l.includes('"key=')) || "";
  if (!lines.some(l => l.includes('"image=$image"'))) problems.push("the image prefix is no output of the step");
  for (const part of ["$env:ImageOS", "$baseline"]) {
    if (!image.includes(part)) problems.push(`the cache's image prefix (${image.trim() || "none"}) lacks ${part}`);
  }
  if (image.includes("ImageVersion"))
    problems.push(`the cache's image prefix (${image.trim()}) holds the weekly ImageVersion: every image update would start empty`);
  if (!/builtin-baseline/.test(setup.run)) problems.push("the baseline is not read from vcpkg.json's builtin-baseline");
  if (!key.includes("$image-")) problems.push(`the cache key (${key.trim() || "none"}) does not start with the image prefix`);
}

// Every restore key within the prefix: the key's own, or the image's.
const restoreKeys = String(restore.with["restore-keys"] || "").split("\n").map(l => l.trim()).filter(Boolean);
for (const line of restoreKeys) {
  const refs = refsOf(line);
  const within = refs.length && line.startsWith("${{") &&
    refs[0].id === (keyRefs[0] || {}).id && ["key", "image"].includes(refs[0].output);
  if (!within) problems.push(`restore key outside the image's prefix: ${line}`);
}
if (String(save.with.key) !== String(restore.with.key)) problems.push("the save's key is not the restore's");

// The list after the restore, and the save only on packages built since.
const restoreAt = steps.indexOf(restore), saveAt = steps.indexOf(save);
// The list is written to a file of the runner's temporary folder, before the
// first configure, where vcpkg installs; the count reads that file.
const written = /Set-Content -Path \(Join-Path \$env:RUNNER_TEMP ([\w.-]+)\)/;
const listing = steps.slice(restoreAt + 1, saveAt).find(s => /Get-ChildItem/.test(s.run || "") &&
  written.test(s.run || ""));
const listFile = listing ? (s => s.match(written)[1])(listing.run) : undefined;
const configureAt = steps.findIndex(s => /cmake --preset/.test(s.run || ""));
if (!listing) problems.push("no step lists the cache folder into a file after the restore");
else if (configureAt >= 0 && steps.indexOf(listing) > configureAt)
  problems.push("the cache folder is listed after vcpkg has installed");
const condition = String(save.if || "");
const builtRef = [...condition.matchAll(/steps\.([\w-]+)\.outputs\.count/g)].map(m => ({ id: m[1] }))[0];
const counting = builtRef && steps.find(s => s.id === builtRef.id);
if (!counting) {
  problems.push(`the save's condition (${condition || "none"}) does not ask how many packages vcpkg built`);
} else {
  if (!new RegExp(`steps\\.${builtRef.id}\\.outputs\\.count\\s*!=\\s*'0'`).test(condition))
    problems.push(`the save's condition (${condition}) does not leave out a run that built nothing`);
  const reads = listFile && (counting.run || "").includes(`Get-Content -Path (Join-Path $env:RUNNER_TEMP ${listFile})`);
  if (!reads || steps.indexOf(counting) > saveAt)
    problems.push(`step ${builtRef.id} does not compare the folder with the list taken after the restore`);
  if (!/always\(\)/.test(String(counting.if || "")) || !/always\(\)/.test(condition))
    problems.push("the count or the save does not run after a failed step");
  const run = counting.run || "";
  if (!/\^Abi: /.test(run) || !/vcpkg_installed/.test(run) || !/Remove-Item -LiteralPath \$zip/.test(run))
    problems.push(`step ${builtRef.id} does not leave out the zips of packages no build installed`);
}

if (problems.length) {
  for (const p of problems) console.log(`${file}: vcpkg cache: ${p}`);
  process.exit(1);
}
console.log(`${file}: vcpkg cache keyed on the image and the baseline, restored within that prefix, saved only when vcpkg built packages, and only the installed ones`);
