#!/usr/bin/env node
// What cl.exe, or a DLL it built, would reject in the sources the Visual Studio
// build (the msvc presets) compiles, looked for here where no cl.exe runs:
//   - GCC/Clang-only syntax: __attribute__, __builtin_*, statement expressions,
//     typeof, __int128, #pragma GCC/clang, [[gnu::...]], case ranges, "?:" ...
//   - variable-length arrays;
//   - POSIX headers, types (ssize_t), macros (S_ISREG) and calls, qualified or
//     bare, and CRT calls cl.exe lacks or deprecates (C4996, an error under /WX);
//   - M_PI and the other constants <cmath> has only with _USE_MATH_DEFINES;
//   - Itanium-mangled names (_Z...), which no MSVC DLL exports.
// Code in a branch that Visual Studio does not compile is skipped: each #if is
// evaluated as cl.exe x64 would (_WIN32, _WIN64, _MSC_VER defined; __GNUC__,
// __clang__, __linux__, __MINGW32__ ... not). A condition it cannot decide counts
// as compiled. Comments are skipped, and string contents for all but the
// Itanium names.
//
// Usage: node scripts/check-msvc-sources.js              the project's sources
//        node scripts/check-msvc-sources.js PATH...      these files or folders
//        node scripts/check-msvc-sources.js --self-test  the fixtures in
//          scripts/msvc-check-fixtures: each line marked "// expect: RULE" is
//          reported with that rule, and no other line is.
"use strict";
const fs = require("fs");
const path = require("path");

const root = path.resolve(__dirname, "..");

// What the msvc presets compile: the plugin, the SDK and the stand-in host, and
// the tests (tests/windows among them). Not fuzz/ (ROTAVO_BUILD_FUZZERS, clang
// only) nor bench/ (ROTAVO_BUILD_BENCHMARKS is off there).
const projectDirs = ["plugin", "host", "hostsim", "tests"];
// Suites tests/CMakeLists.txt builds only with ROTAVO_BUILD_POSIX_TESTS, which
// is off on Windows; checked below to still be inside that block.
const posixOnly = [
  "tests/kept_values_file_test.cpp", "tests/sim_process_test.cpp", "tests/tools/close_window.cpp",
  "tests/tools/type_into_window.cpp", "tests/tools/find_window.h",
];
const sourceExt = /\.(c|cc|cpp|cxx|h|hh|hpp|hxx|inl|ipp)$|\.h\.in$/;

// ---- the preprocessor, as cl.exe x64 sees it -------------------------------
const defined = new Map([
  ["_WIN32", 1], ["_WIN64", 1], ["_MSC_VER", 1940], ["_MSC_FULL_VER", 194033811],
  ["_M_X64", 100], ["_M_AMD64", 100], ["_MSVC_LANG", 202002], ["__cplusplus", 199711],
]);
const undefinedUnderMsvc = new Set([
  "__GNUC__", "__GNUG__", "__GNUC_MINOR__", "__clang__", "__clang_major__", "__llvm__",
  "__linux__", "__linux", "linux", "__unix__", "__unix", "unix", "__APPLE__", "__MACH__",
  "__FreeBSD__", "__ELF__", "__MINGW32__", "__MINGW64__", "__CYGWIN__", "__GLIBC__",
  "__GLIBCXX__", "_LIBCPP_VERSION", "__x86_64__", "__i386__", "__aarch64__",
]);

// Evaluates a #if expression to 1, 0, or null when it depends on what is unknown here.
function evaluate(expr) {
  const tokens = expr.match(/[A-Za-z_]\w*|0[xX][0-9a-fA-F]+|\d+|&&|\|\||[=!<>]=|<<|>>|[()!<>+\-*\/%~&|^?:,]/g) || [];
  let i = 0;
  const peek = () => tokens[i];
  const next = () => tokens[i++];
  const num = t => parseInt(t.replace(/[uUlL]+$/, ""));
  function primary() {
    const t = next();
    if (t === undefined) return null;
    if (t === "(") { const v = ternary(); if (peek() === ")") next(); return v; }
    if (t === "!") { const v = primary(); return v === null ? null : (v ? 0 : 1); }
    if (t === "-") { const v = primary(); return v === null ? null : -v; }
    if (t === "~") { const v = primary(); return v === null ? null : ~v; }
    if (t === "defined") {
      let name = next();
      if (name === "(") { name = next(); next(); }
      if (defined.has(name)) return 1;
      if (undefinedUnderMsvc.has(name)) return 0;
      return null;
    }
    if (/^\d/.test(t)) return num(t);
    if (defined.has(t)) return defined.get(t);
    if (undefinedUnderMsvc.has(t)) return 0;
    if (peek() === "(") { // a function-like macro (__has_include ...): skip its arguments
      let depth = 0;
      do { const u = next(); if (u === "(") depth++; else if (u === ")") depth--; } while (depth > 0 && i < tokens.length);
    }
    return null;
  }
  const binary = (ops, sub, fn) => () => {
    let v = sub();
    while (ops.includes(peek())) { const op = next(); const w = sub(); v = fn(op, v, w); }
    return v;
  };
  const arith = (op, a, b) => {
    if (a === null || b === null) return null;
    switch (op) {
      case "*": return a * b; case "/": return b ? Math.trunc(a / b) : null; case "%": return b ? a % b : null;
      case "+": return a + b; case "-": return a - b;
      case "<": return +(a < b); case ">": return +(a > b); case "<=": return +(a <= b); case ">=": return +(a >= b);
      case "==": return +(a === b); case "!=": return +(a !== b);
      case "&": return a & b; case "^": return a ^ b; case "|": return a | b;
    }
    return null;
  };
  const mul = binary(["*", "/", "%"], primary, arith);
  const add = binary(["+", "-"], mul, arith);
  const rel = binary(["<", ">", "<=", ">="], add, arith);
  const eq = binary(["==", "!="], rel, arith);
  const band = binary(["&"], eq, arith);
  const bxor = binary(["^"], band, arith);
  const bor = binary(["|"], bxor, arith);
  const land = binary(["&&"], bor, (_, a, b) => (a === 0 || b === 0) ? 0 : (a === null || b === null) ? null : 1);
  const lor = binary(["||"], land, (_, a, b) => (a !== null && a !== 0) || (b !== null && b !== 0) ? 1 : (a === null || b === null) ? null : 0);
  function ternary() {
    const c = lor();
    if (peek() !== "?") return c;
    next(); const a = ternary(); if (peek() === ":") next(); const b = ternary();
    return c === null ? (a === b ? a : null) : (c ? a : b);
  }
  const v = ternary();
  return i < tokens.length ? null : v;
}

// ---- the text: comments out; string contents out of the "bare" copy --------
function split(text) {
  let code = "", bare = "";
  const n = text.length;
  let i = 0;
  const put = (c, b = c) => { code += c; bare += b; };
  const blank = s => s.replace(/[^\n]/g, " ");
  while (i < n) {
    const c = text[i], d = text[i + 1];
    if (c === "/" && d === "/") {
      let j = i;
      while (j < n && text[j] !== "\n") { if (text[j] === "\\" && text[j + 1] === "\n") j++; j++; }
      put(blank(text.slice(i, j))); i = j;
    } else if (c === "/" && d === "*") {
      const j = text.indexOf("*/", i + 2); const end = j < 0 ? n : j + 2;
      put(blank(text.slice(i, end))); i = end;
    } else if (c === '"' || c === "'") {
      const before = text.slice(Math.max(0, i - 40), i).match(/[\w']*$/)[0];
      if (c === "'" && /^\d/.test(before)) { put(c); i++; continue; } // 1'000: a digit separator
      const raw = c === '"' && /(^|[^\w])(u8|u|U|L)?R$/.test(text.slice(Math.max(0, i - 4), i));
      let j = i + 1;
      if (raw) {
        const open = text.indexOf("(", j); const delim = ")" + text.slice(j, open) + '"';
        const close = text.indexOf(delim, open); j = close < 0 ? n : close + delim.length;
      } else {
        while (j < n && text[j] !== c && text[j] !== "\n") { if (text[j] === "\\") j++; j++; }
        j++;
      }
      const s = text.slice(i, j);
      put(s, c + blank(s.slice(1, -1)) + c); i = j;
    } else {
      put(c); i++;
    }
  }
  return { code, bare };
}

// ---- the rules ---------------------------------------------------------------
const posixHeaders = new Set([
  "unistd.h", "dlfcn.h", "pthread.h", "poll.h", "termios.h", "dirent.h", "strings.h", "libgen.h",
  "spawn.h", "semaphore.h", "syslog.h", "pwd.h", "grp.h", "glob.h", "fnmatch.h", "sched.h", "execinfo.h",
  "link.h", "elf.h", "cxxabi.h", "netdb.h", "ifaddrs.h", "langinfo.h", "ucontext.h", "err.h", "getopt.h",
  "sys/file.h", "sys/mman.h", "sys/wait.h", "sys/socket.h", "sys/time.h", "sys/resource.h", "sys/ioctl.h",
  "sys/select.h", "sys/un.h", "sys/uio.h", "sys/utsname.h", "sys/prctl.h", "sys/syscall.h", "sys/statvfs.h",
  "sys/times.h", "sys/sysinfo.h", "sys/inotify.h", "sys/epoll.h", "sys/eventfd.h", "sys/signalfd.h",
  "sys/param.h", "sys/random.h", "endian.h", "byteswap.h", "alloca.h",
]);
// Not in the Windows CRT, or only under another name: an error (undeclared) or C4996.
const posixCalls = [
  "popen", "pclose", "fileno", "isatty", "strdup", "getpid", "getppid", "dlopen", "dlsym", "dlclose", "dlerror",
  "fork", "execv", "execvp", "execl", "execlp", "waitpid", "usleep", "nanosleep", "setenv", "unsetenv", "mkstemp",
  "mkdtemp", "realpath", "gmtime_r", "localtime_r", "strtok_r", "strerror_r", "strcasecmp", "strncasecmp",
  "sigaction", "sigprocmask", "sigemptyset", "sigaddset", "fdopen", "getuid", "geteuid", "umask", "fsync",
  "ftruncate", "truncate", "readlink", "symlink", "alarm", "flock", "lstat", "posix_spawn", "clock_gettime",
];
// Where a member or another namespace could have the same name, only the global
// form (::open) is taken for the POSIX call.
const posixCallsQualified = ["open", "close", "read", "write", "unlink", "access", "kill", "pipe", "sleep",
  "dup", "dup2", "chdir", "getcwd", "mkdir", "rmdir", "lseek", "chmod", "stat", "rename"];
// cl.exe marks these deprecated (C4996) unless _CRT_SECURE_NO_WARNINGS.
// Called bare, these are the CRT's deprecated POSIX names (C4996) or undeclared.
// Only calls with an argument are taken: a class's own close() or unlink() is
// called without one, or through an object.
const posixCallsBare = ["unlink", "close", "rmdir", "chdir", "lseek", "dup", "dup2", "access", "chmod"];
const crtDeprecated = [
  "getenv", "fopen", "freopen", "localtime", "gmtime", "ctime", "asctime", "strerror", "strcpy", "strncpy",
  "strcat", "strncat", "sprintf", "vsprintf", "sscanf", "fscanf", "scanf", "strtok", "mbstowcs", "wcstombs",
  "tmpnam", "tmpfile", "_wfopen", "_wgetenv", "wcscpy", "wcsncpy", "wcscat",
];
const word = list => list.join("|");
const rules = [
  { id: "attribute", re: /\b__attribute__\b/g, why: "__attribute__ is GCC/Clang only: cl.exe rejects it (use __declspec(dllexport), or a macro that differs under _MSC_VER)" },
  { id: "builtin", re: /\b__builtin_\w+/g, why: m => `${m} is a GCC/Clang builtin that cl.exe does not have` },
  { id: "typeof", re: /\b(typeof|__typeof__|__typeof)\b/g, why: m => `${m} is a GCC extension: use decltype` },
  { id: "int128", re: /\b(__int128|__int128_t|__uint128_t|__float128)\b/g, why: m => `${m} does not exist in cl.exe` },
  { id: "gnu-keyword", re: /\b(__extension__|__restrict__|__asm__|__asm|__thread|__PRETTY_FUNCTION__|__label__|__alignof__|__auto_type)\b/g, why: m => `${m} is a GCC/Clang keyword that cl.exe does not know` },
  { id: "gnu-attribute", re: /\[\[\s*(gnu|clang)\s*::\s*\w+/g, why: m => `${m.replace(/\s+/g, "")}]] is ignored by cl.exe with warning C5030, an error under /WX` },
  { id: "elvis", re: /\?\s*:(?!:)/g, why: "\"a ?: b\" is a GNU extension: cl.exe rejects it" },
  { id: "case-range", re: /\bcase\b[^:;]*\.\.\.[^:;]*:/g, why: "case ranges (case a ... b:) are a GNU extension" },
  { id: "pragma", pp: /^\s*#\s*pragma\s+(GCC|clang)\b/, why: m => `#pragma ${m[1]} is unknown to cl.exe: warning C4068, an error under /WX` },
  { id: "posix-header", pp: /^\s*#\s*include\s*[<"]([^>"]+)[>"]/, test: m => posixHeaders.has(m[1]) || /^(netinet|arpa|X11|linux)\//.test(m[1]),
    why: m => `<${m[1]}> is a POSIX header that Windows does not have` },
  { id: "posix-call", re: new RegExp(`(?<![\\w.>:])(?:::)?\\b(${word(posixCalls)})\\s*\\(`, "g"),
    why: (m, g) => `${g[1]}() is POSIX: the Windows CRT lacks it or deprecates it (C4996, an error under /WX)` },
  { id: "posix-call", re: new RegExp(`(?<![\\w.>:])::\\s*(${word(posixCallsQualified)})\\s*\\(`, "g"),
    why: (m, g) => `::${g[1]}() is POSIX: the Windows CRT lacks it or deprecates it (C4996, an error under /WX)` },
  { id: "posix-call", re: new RegExp(`(?:^|[;{}(,=!&|?]|\\breturn)\\s*\\b(${word(posixCallsBare)})\\s*\\((?!\\s*\\))`, "g"),
    unlessOwn: true,
    why: (m, g) => `${g[1]}() is POSIX: the Windows CRT has it only as a deprecated name (C4996, an error under /WX) or not at all` },
  { id: "posix-type", re: /(?<![\w.>:])\bssize_t\b/g, why: "ssize_t is POSIX: cl.exe does not define it (use std::ptrdiff_t, or the type the call returns)" },
  { id: "posix-macro", re: /\bS_IS(REG|DIR|LNK|CHR|BLK|FIFO|SOCK)\s*\(/g,
    why: m => `${m.replace(/\s*\($/, "")} is POSIX: Windows' <sys/stat.h> lacks it (test st_mode & _S_IFMT, or use std::filesystem)` },
  { id: "math-constant", re: /\bM_(PI|PI_2|PI_4|1_PI|2_PI|2_SQRTPI|E|LOG2E|LOG10E|LN2|LN10|SQRT2|SQRT1_2)\b/g,
    why: m => `${m} is not standard: cl.exe's <cmath> defines it only after _USE_MATH_DEFINES (use std::numbers)` },
  { id: "crt-deprecated", re: new RegExp(`(?<![\\w.>:])(?:std\\s*::\\s*|::)?\\b(${word(crtDeprecated)})\\s*\\(`, "g"),
    why: (m, g) => `${g[1]}() is deprecated by cl.exe (C4996, an error under /WX): use the _s form or a guarded alternative` },
  { id: "itanium", re: /\b_Z(?:N|T[VISTHhc]|GV|St|Sa|Ss|L|Z|[1-9])\w*/g, code: true,
    why: m => `${m} is an Itanium (GCC/Clang) mangled name; an MSVC DLL exports MSVC-decorated names (??0Class@..., ?member@Class@...), so this lookup finds nothing there` },
];

// A statement expression: "({", then a ';' at the braces' own depth before the
// matching '}', then ')'. A braced list in a call, f({a, b}), has none.
function statementExpressions(bare) {
  const found = [];
  const re = /\(\s*\{/g;
  let m;
  while ((m = re.exec(bare))) {
    let depth = 0, semicolon = false, j = m.index + m[0].length - 1;
    for (; j < bare.length; j++) {
      const c = bare[j];
      if (c === "{" || c === "(" || c === "[") depth++;
      else if (c === "}" || c === ")" || c === "]") { if (--depth === 0) break; }
      else if (c === ";" && depth === 1) semicolon = true;
    }
    if (semicolon && /^\s*\)/.test(bare.slice(j + 1))) found.push(m.index);
  }
  return found;
}

// A variable-length array (a GNU extension cl.exe rejects): a declaration whose
// bound names something that is not a constant. Constants here: numbers, names
// this file declares const or constexpr, template parameters, and names that
// start with a capital or a "k" and a capital (the project's constants, macros).
const notATypeWord = new Set(["return", "delete", "throw", "case", "goto", "else", "new", "sizeof", "co_return",
  "co_yield", "using", "typedef", "operator", "decltype", "alignof", "static_assert"]);
const declaration = /^\s*(?:(?:static|const|volatile|unsigned|signed|struct|thread_local)\s+)*([A-Za-z_][\w:]*)(?:\s*<[^;<>]*>)?[\s*&]+[A-Za-z_]\w*\s*\[([^\][]+)\]\s*(?:[;={[])/;
function constantNames(bare) {
  const names = new Set();
  for (const m of bare.matchAll(/\b(?:constexpr|const)\b[^;=(){}]*?\b([A-Za-z_]\w*)\s*(?:=|\{)/g)) names.add(m[1]);
  for (const m of bare.matchAll(/\btemplate\s*<([^>]*)>/g))
    for (const p of m[1].matchAll(/\b([A-Za-z_]\w*)\s*(?:[,=]|$)/g)) names.add(p[1]);
  return names;
}
function variableLengthArray(line, constants) {
  const m = line.match(declaration);
  if (!m || notATypeWord.has(m[1])) return null;
  const bound = m[2].replace(/\b(sizeof|alignof)\s*\([^)]*\)/g, "1");
  for (const id of bound.match(/[A-Za-z_][\w:]*/g) || []) {
    const last = id.split("::").pop();
    if (/^\d/.test(last) || /^k?[A-Z]/.test(last) || constants.has(last) || /^(std|size_t|int|unsigned|static_cast)$/.test(last)) continue;
    return last;
  }
  return null;
}

// Names of posixCallsBare that the file, or its header beside it, declares as a
// function of its own (bool File::close(...), void unlink(...);).
function ownFunctions(file, bare) {
  let text = bare;
  const header = file.replace(/\.(cpp|cc|cxx)$/, ".h");
  if (header !== file && fs.existsSync(header)) text += "\n" + split(fs.readFileSync(header, "utf8")).bare;
  const own = new Set();
  for (const m of text.matchAll(new RegExp(`(?:\\b(?!return\\b)[A-Za-z_]\\w*[\\s*&>]+|\\w::)(${word(posixCallsBare)})\\s*\\(`, "g")))
    own.add(m[1]);
  return own;
}

function checkFile(file) {
  const text = fs.readFileSync(file, "utf8").replace(/\r\n?/g, "\n");
  const { code, bare } = split(text);
  const codeLines = code.split("\n"), bareLines = bare.split("\n");
  const lineStarts = [0];
  for (let k = 0; k < bare.length; k++) if (bare[k] === "\n") lineStarts.push(k + 1);
  const lineOf = offset => { let lo = 0, hi = lineStarts.length - 1; while (lo < hi) { const mid = (lo + hi + 1) >> 1; if (lineStarts[mid] <= offset) lo = mid; else hi = mid - 1; } return lo; };

  // Which lines cl.exe compiles: a stack of {live, taken} with 1, 0 or null each.
  const live = new Array(codeLines.length).fill(true);
  const stack = [];
  for (let k = 0; k < codeLines.length; k++) {
    let line = codeLines[k];
    let last = k;
    while (/\\\s*$/.test(line) && last + 1 < codeLines.length) line = line.replace(/\\\s*$/, " ") + codeLines[++last];
    const d = line.match(/^\s*#\s*(if|ifdef|ifndef|elif|else|endif)\b(.*)$/);
    const dead = () => stack.some(f => f.live === 0);
    if (d) {
      const [, kind, rest] = d;
      if (kind === "if" || kind === "ifdef" || kind === "ifndef") {
        const cond = kind === "if" ? rest : `${kind === "ifndef" ? "!" : ""}defined(${rest.trim()})`;
        const v = evaluate(cond);
        const b = v === null ? null : +!!v;
        stack.push({ live: b, taken: b });
      } else if (kind === "elif" && stack.length) {
        const f = stack[stack.length - 1];
        const v = evaluate(rest);
        const b = v === null ? null : +!!v;
        f.live = f.taken === 1 ? 0 : f.taken === 0 ? b : (b === 0 ? 0 : null);
        f.taken = f.taken === 1 || b === 1 ? 1 : f.taken === 0 && b === 0 ? 0 : null;
      } else if (kind === "else" && stack.length) {
        const f = stack[stack.length - 1];
        f.live = f.taken === 1 ? 0 : f.taken === 0 ? 1 : null;
        f.taken = 1;
      } else if (kind === "endif") {
        stack.pop();
      }
      for (let m = k; m <= last; m++) live[m] = false; // the directive itself
      k = last;
      continue;
    }
    const isDead = dead();
    for (let m = k; m <= last; m++) live[m] = !isDead;
    k = last;
  }

  const own = ownFunctions(file, bare);
  const problems = [];
  const report = (line, rule, why) => problems.push({ file, line: line + 1, rule, why });
  for (let k = 0; k < codeLines.length; k++) {
    for (const r of rules) {
      if (r.pp) {
        const m = codeLines[k].match(r.pp);
        if (m && (!r.test || r.test(m)) && live[k]) report(k, r.id, r.why(m));
        continue;
      }
      if (!live[k]) continue;
      const lineText = r.code ? codeLines[k] : bareLines[k];
      r.re.lastIndex = 0;
      let m;
      while ((m = r.re.exec(lineText))) {
        if (r.unlessOwn && own.has(m[1])) continue;
        report(k, r.id, typeof r.why === "function" ? r.why(m[0], m) : r.why);
      }
    }
  }
  const constants = constantNames(bare);
  for (let k = 0; k < bareLines.length; k++) {
    const bound = live[k] && variableLengthArray(bareLines[k], constants);
    if (bound) report(k, "vla", `an array whose size is ${bound}, not a constant, is a GNU variable-length array: cl.exe rejects it (use std::vector or std::array)`);
  }
  for (const offset of statementExpressions(bare)) {
    const k = lineOf(offset);
    if (live[k]) report(k, "statement-expression", "({ ...; }) is a GNU statement expression: cl.exe rejects it (use a lambda called in place)");
  }
  return problems;
}

function walk(p, out) {
  const st = fs.statSync(p);
  if (st.isDirectory()) {
    for (const e of fs.readdirSync(p).sort()) walk(path.join(p, e), out);
  } else if (sourceExt.test(p)) {
    out.push(p);
  }
  return out;
}

// The POSIX-only suites must still be built only inside if(ROTAVO_BUILD_POSIX_TESTS).
function checkPosixOnlyStillGuarded() {
  const errors = [];
  const cmakeFile = path.join(root, "tests/CMakeLists.txt");
  const lines = fs.readFileSync(cmakeFile, "utf8").split("\n");
  const conds = [];
  lines.forEach((line, k) => {
    const t = line.replace(/#.*/, "");
    const open = t.match(/^\s*if\s*\((.*)\)\s*$/);
    if (open) conds.push(open[1]);
    else if (/^\s*endif\s*\(/.test(t)) conds.pop();
    for (const file of posixOnly) {
      const rel = file.replace(/^tests\//, "");
      if (new RegExp(`(^|[\\s/(])${rel.replace(/[.]/g, "\\.")}\\b`).test(t) && !conds.some(c => /ROTAVO_BUILD_POSIX_TESTS|NOT\s+WIN32/.test(c)))
        errors.push(`tests/CMakeLists.txt:${k + 1}: builds ${file} outside if(ROTAVO_BUILD_POSIX_TESTS), so Visual Studio compiles it; take it out of this script's POSIX-only list`);
    }
  });
  return errors;
}

function run(paths) {
  let files;
  let errors = [];
  if (paths.length) {
    files = paths.flatMap(p => walk(p, []));
  } else {
    files = projectDirs.flatMap(d => walk(path.join(root, d), []))
      .filter(f => !posixOnly.includes(path.relative(root, f).split(path.sep).join("/")));
    errors = checkPosixOnlyStillGuarded();
  }
  const problems = files.flatMap(checkFile);
  return { files, problems, errors };
}

function selfTest() {
  const dir = path.join(__dirname, "msvc-check-fixtures");
  const { files, problems } = run([dir]);
  const expected = new Set();
  for (const f of files) {
    fs.readFileSync(f, "utf8").split("\n").forEach((line, k) => {
      const m = line.match(/\/\/ expect: ([\w-]+(?:, [\w-]+)*)/);
      if (m) for (const rule of m[1].split(", ")) expected.add(`${f}:${k + 1}:${rule}`);
    });
  }
  const got = new Set(problems.map(p => `${p.file}:${p.line}:${p.rule}`));
  let ok = expected.size > 0;
  for (const e of expected) if (!got.has(e)) { console.log(`check-msvc-sources self-test: not reported: ${path.relative(root, e)}`); ok = false; }
  for (const g of got) if (!expected.has(g)) { console.log(`check-msvc-sources self-test: reported but not expected: ${path.relative(root, g)}`); ok = false; }
  console.log(ok ? `check-msvc-sources self-test: the ${expected.size} marked faults in ${files.length} fixtures reported, nothing else`
                 : "check-msvc-sources self-test: FAILED");
  return ok;
}

const args = process.argv.slice(2);
if (args[0] === "--self-test") process.exit(selfTest() ? 0 : 1);
const { files, problems, errors } = run(args);
for (const e of errors) console.log(e);
for (const p of problems) console.log(`${path.relative(process.cwd(), p.file)}:${p.line}: ${p.why} [${p.rule}]`);
if (problems.length || errors.length) {
  console.log(`check-msvc-sources: ${problems.length + errors.length} problem(s) that Visual Studio would fail on, in ${files.length} files`);
  process.exit(1);
}
console.log(`check-msvc-sources: ${files.length} files the Visual Studio build compiles: nothing cl.exe would reject found`);
