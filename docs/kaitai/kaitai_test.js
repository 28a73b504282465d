// The Kaitai Struct descriptions of the call files against Kolvento's own
// reader: compiled to JavaScript with the compiler library, run with the
// JavaScript runtime, on files the programs make.
//
//   node kaitai_test.js KSY_DIR WORK_DIR BUILD_DIR SCENARIO_DIR
//
// (with NODE_PATH naming the node_modules that hold both compilers,
// kaitai-struct and js-yaml). It checks that:
// - both descriptions compile for every language file-format.md names, with
//   compiler 0.11 and with 0.10 (whose Python runs on Debian 12's runtime:
//   it is written to WORK_DIR/python for kaitai_python_test.py);
// - the scenario's description holds the same types as kolvento_calls.ksy;
// - on generated files of both formats, and on a file of every example
//   scenario, every field the description decodes, of every entry, and the
//   format, are what kolvento-inspect --json and --verdict json say;
// - on the damage corpora of both formats, without a scenario and under each
//   example scenario, every file that a correct reader must reject fails to
//   parse at the byte the corpus's manifest names, every sound file (the
//   empty one too) decodes as the inspector reads it, and every file that
//   parses breaks no rule but those that file-format.md lists as beyond the
//   descriptions (read from it, so that the list and the test agree).
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const yaml = require('js-yaml');
const util = require('util');
const KaitaiStream = require('kaitai-struct/KaitaiStream');

// The compilers the descriptions must compile with: the newest, whose
// JavaScript the test runs, and the oldest they declare (ks-version), whose
// Python runs on the runtime Debian 12 ships (python3-kaitaistruct 0.10).
const Compiler010 = require('kaitai-struct-compiler-0.10');
const COMPILERS = [
  { version: '0.11', compiler: require('kaitai-struct-compiler') },
  { version: '0.10', compiler: new Compiler010() },
];

// The languages file-format.md shows how to generate a parser for.
const LANGUAGES = ['csharp', 'java', 'python', 'go', 'cpp_stl', 'javascript'];

const [ksyDir, workDir, buildDir, scenarioDir] = process.argv.slice(2);
const formatDoc = path.join(ksyDir, '..', 'file-format.md');
if (!scenarioDir) {
  console.error('usage: node kaitai_test.js KSY_DIR WORK_DIR BUILD_DIR SCENARIO_DIR');
  process.exit(2);
}
const program = (name) => path.join(buildDir, name);

let failures = 0;
let passes = 0;
function check(condition, what) {
  if (condition) {
    passes += 1;
  } else {
    failures += 1;
    console.log(`FAIL ${what}`);
  }
  return condition;
}

function run(name, args) {
  return childProcess.execFileSync(program(name), args, {
    encoding: 'utf8',
    maxBuffer: 1 << 30,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
}

function loadKsy(name) {
  return yaml.load(fs.readFileSync(path.join(ksyDir, `${name}.ksy`), 'utf8'));
}

// The imports of a description are the other .ksy files beside it.
const importer = {
  importYaml: (name) => Promise.resolve(loadKsy(name)),
};

// The rules file-format.md says the descriptions cannot judge: the ids that
// begin each item of its list "What it cannot say", an id ending in `*`
// standing for every id it begins; an item whose ids are followed by "in
// `NAME.ksy`" is of that description alone.
function notJudgedRules() {
  const text = fs.readFileSync(formatDoc, 'utf8');
  const start = text.indexOf('\nWhat it cannot say');
  if (start < 0) throw new Error(`${formatDoc}: no "What it cannot say" list`);
  const rules = [];
  const lines = text.slice(start + 1).split('\n');
  // The list, from its first item to the blank line after the last, an item
  // to a line.
  const list = lines.slice(lines.findIndex((l) => l.startsWith('- ')));
  const items = list.slice(0, list.indexOf('')).join('\n').split(/\n(?=- )/).map((l) => l.replace(/\n\s*/g, ' '));
  for (const line of items) {
    const item = /^- ((?:`[a-z0-9-]+\*?`(?:, )?)+)(?: in `([a-z_]+)\.ksy`)?:/.exec(line);
    if (line.startsWith('- ') && !item) throw new Error(`${formatDoc}: an item that names no rule: ${line}`);
    if (item) rules.push(...item[1].split(', ').map((id) => ({ id: id.slice(1, -1), only: item[2] ?? null })));
  }
  if (rules.length === 0) throw new Error(`${formatDoc}: the list "What it cannot say" names no rule`);
  return rules;
}
const NOT_JUDGED = notJudgedRules();
const names = (id, rule) => (id.endsWith('*') ? rule.startsWith(id.slice(0, -1)) : rule === id);
const notJudged = (rule, description = null) => NOT_JUDGED.some(({ id, only }) => names(id, rule) &&
  (description === null || only === null || only === description));

// Compiles both descriptions with each compiler for every language: into
// workDir/js with 0.11 for this process, in debug mode (which records where
// every field starts and ends), and into workDir/python with 0.10.
async function compileDescriptions() {
  const jsDir = path.join(workDir, 'js');
  const pythonDir = path.join(workDir, 'python');
  fs.mkdirSync(jsDir, { recursive: true });
  fs.mkdirSync(pythonDir, { recursive: true });
  for (const { version, compiler } of COMPILERS) {
    check(compiler.version === version || compiler.version.startsWith(`${version}.`),
      `the compiler installed as ${version} is ${compiler.version}`);
    for (const name of ['kolvento_calls', 'kolvento_scenario_calls']) {
      for (const language of LANGUAGES) {
        const debug = version === '0.11' && language === 'javascript';
        let files = {};
        try {
          files = await compiler.compile(language, loadKsy(name), importer, debug);
        } catch (error) {
          check(false, `${name}.ksy does not compile with ${version} for ${language}: ${error}`);
          continue;
        }
        check(Object.keys(files).length > 0, `${name}.ksy compiles with ${version} for ${language}`);
        const into = debug ? jsDir : version === '0.10' && language === 'python' ? pythonDir : null;
        if (into) {
          for (const [file, text] of Object.entries(files)) fs.writeFileSync(path.join(into, file), text);
        }
      }
    }
  }
  return {
    KolventoCalls: require(path.join(jsDir, 'KolventoCalls.js')).KolventoCalls,
    KolventoScenarioCalls: require(path.join(jsDir, 'KolventoScenarioCalls.js')).KolventoScenarioCalls,
  };
}

// A file's bytes in an ArrayBuffer of their own, so that the offsets the
// runtime records (the stream's byteOffset plus the position in it) are
// offsets in the file.
function readFile(file) {
  const bytes = fs.readFileSync(file);
  const buffer = new ArrayBuffer(bytes.length);
  new Uint8Array(buffer).set(bytes);
  return buffer;
}

// Parses a file whole; returns the parsed object and the error, if any.
function parse(Type, file) {
  const parsed = new Type(new KaitaiStream(readFile(file)));
  try {
    parsed._read();
    return { parsed, error: null };
  } catch (error) {
    return { parsed, error };
  }
}

// A field still open in an object's debug record: being read, or read and
// refused by its `valid`.
function openField(node) {
  if (!node || typeof node !== 'object' || !node._debug) return null;
  let open = null;
  for (const [name, where] of Object.entries(node._debug)) {
    if (where.start === undefined) continue;  // an instance, not a field of the seq
    if (where.end === undefined || where.validationError) open = name;
  }
  return open;
}

// The byte at which parsing failed: down the fields that were being read when
// the error came, to the innermost one. A field refused by its `valid` or
// `contents` fails where it starts; a read past the end fails at the end of
// the stream (where it starts plus the bytes that were left).
function failingOffset(parsed, error) {
  let node = parsed;
  for (;;) {
    const name = openField(node);
    if (name === null) return null;
    let where = node._debug[name];
    let child = node[name];
    if (where.arr) {
      const index = where.arr.length - 1;
      where = where.arr[index];
      child = Array.isArray(child) ? child[index] : undefined;
    }
    if (openField(child) === null) {
      const offset = where.ioOffset + where.start;
      return error instanceof KaitaiStream.EOFError ? offset + error.bytesAvail : offset;
    }
    node = child;
  }
}

function pad(number, width) {
  return String(number).padStart(width, '0');
}

// A record's fields as kolvento-inspect --json writes them.
function decodedEntry(parsed, index) {
  const record = parsed.entries[index].record;
  const where = parsed._debug.entries.arr[index];
  let timestamp = `${pad(record.year, 4)}-${pad(record.month, 2)}-${pad(record.day, 2)}T` +
    `${pad(record.hour, 2)}:${pad(record.minute, 2)}:${pad(record.second, 2)}`;
  if (record.millisecond !== 0) timestamp += `.${pad(record.millisecond, 3)}`;
  return {
    entry: index + 1,
    offset: where.ioOffset + where.start,
    kind: record.kind,
    timestamp,
    code2: record.code2.value,
    code3: record.code3.value,
    number: record.number.value,
    opt_code4: record.optCode4.value,
    odd_code4: record.oddCode4.value,
    value480: record.value480,
    value999: record.value999,
    value999_copy: record.value999Copy,
    odd_digit: record.oddDigit,
    recording_length: record.recordingLength,
  };
}

// Every decoded field of every entry, and the format, against the
// inspector's export and verdict.
function compareWithInspector(Type, file, inspectArgs, what, mayBeEmpty = false) {
  const exported = run('kolvento-inspect', ['--json', ...inspectArgs, file]).split('\n').filter((line) => line !== '')
    .map((line) => JSON.parse(line));
  const verdict = JSON.parse(run('kolvento-inspect', ['--verdict', 'json', ...inspectArgs, file]));
  const { parsed, error } = parse(Type, file);
  if (!check(error === null, `${what}: parses (${error})`)) return;
  check(parsed.withRecordings === (verdict.format === 'recordings'),
    `${what}: read as ${parsed.withRecordings ? 'a file with recordings' : 'a plain file'}, the inspector says ` +
    `${verdict.format}`);
  if (!check(parsed.entries.length === exported.length,
    `${what}: ${parsed.entries.length} entries decoded, the inspector exports ${exported.length}`)) return;
  check(mayBeEmpty || exported.length > 0, `${what}: holds entries`);
  let differences = 0;
  for (let i = 0; i < exported.length; ++i) {
    const decoded = decodedEntry(parsed, i);
    for (const [field, value] of Object.entries(decoded)) {
      if (exported[i][field] !== value && differences < 10) {
        differences += 1;
        console.log(`  ${what}, entry ${i + 1}, ${field}: decoded ${JSON.stringify(value)}, ` +
          `inspector ${JSON.stringify(exported[i][field])}`);
      }
    }
    const fields = Object.keys(exported[i]).filter((key) => key !== 'file');
    if (fields.some((field) => !(field in decoded)) && differences < 10) {
      differences += 1;
      console.log(`  ${what}: the inspector exports fields the test does not decode: ${fields}`);
    }
  }
  check(differences === 0, `${what}: every field of every entry as kolvento-inspect --json`);
  // The recordings' own fields agree with the record's length.
  if (parsed.withRecordings) {
    check(parsed.entries.every((e) => e.recording.samples.length + 46 === e.record.recordingLength),
      `${what}: every recording holds recording_length bytes`);
  }
}

function generatedFiles(Types) {
  const dir = path.join(workDir, 'generated');
  fs.mkdirSync(dir, { recursive: true });
  for (const [name, args] of [
    ['plain.XR6', ['--seed', '20261215', '--count', '500']],
    ['recordings.XA6', ['--seed', '7', '--count', '150', '--recordings']],
  ]) {
    const file = path.join(dir, name);
    run('kolvento-cli', ['-q', ...args, '-o', file]);
    compareWithInspector(Types.KolventoCalls, file, [], `${name} (kolvento_calls)`);
    // A file without a scenario keeps every rule of the formats, so the
    // scenario's description reads it too.
    compareWithInspector(Types.KolventoScenarioCalls, file, [], `${name} (kolvento_scenario_calls)`);
  }
  for (const scenario of fs.readdirSync(scenarioDir).filter((name) => name.endsWith('.toml')).sort()) {
    const scenarioFile = path.join(scenarioDir, scenario);
    for (const mode of ['--no-recordings', '--recordings']) {
      const file = path.join(dir, `${scenario}${mode === '--recordings' ? '.XA6' : '.XR6'}`);
      run('kolvento-cli', ['-q', '--scenario', scenarioFile, '--seed', '31', '--count', '300', mode, '-o', file]);
      compareWithInspector(Types.KolventoScenarioCalls, file, ['--scenario', scenarioFile, '--seed', '31'],
        `${path.basename(file)} (kolvento_scenario_calls)`);
    }
  }
}

// A damage corpus of each format, without a scenario and under each example
// scenario, each read with the description for it.
function corpora(Types) {
  const list = [];
  const scenarios = fs.readdirSync(scenarioDir).filter((name) => name.endsWith('.toml')).sort();
  for (const scenario of [null, ...scenarios]) {
    for (const mode of [[], ['--recordings']]) {
      const scenarioArgs = scenario ? ['--scenario', path.join(scenarioDir, scenario)] : [];
      list.push({
        dir: path.join(workDir, `corpus-${scenario ?? 'default'}-${mode.length ? 'recordings' : 'plain'}`),
        source: [...scenarioArgs, '--seed', '1', '--count', '200', ...mode],
        inspectArgs: scenario ? [...scenarioArgs, '--seed', '1'] : [],
        description: scenario ? 'kolvento_scenario_calls' : 'kolvento_calls',
        Type: scenario ? Types.KolventoScenarioCalls : Types.KolventoCalls,
      });
    }
  }
  return list;
}

function damageCorpus(Types) {
  const expressed = new Set();
  const met = new Set();
  for (const corpus of corpora(Types)) {
    const { dir } = corpus;
    fs.rmSync(dir, { recursive: true, force: true });
    childProcess.execFileSync(program('kolvento-damage'), [...corpus.source, '--all', dir], { stdio: 'ignore' });
    const manifest = fs.readFileSync(path.join(dir, 'corpus.jsonl'), 'utf8').split('\n').filter((l) => l !== '')
      .map((line) => JSON.parse(line));
    check(manifest.length > 20, `${dir}: a corpus of ${manifest.length} files`);
    for (const item of manifest) {
      const file = path.join(dir, item.name);
      const what = `${path.basename(dir)}/${item.name}`;
      const verdict = item.verdict;
      if (verdict.valid) {
        compareWithInspector(corpus.Type, file, corpus.inspectArgs, what, true);
        continue;
      }
      met.add(verdict.rule);
      const { parsed, error } = parse(corpus.Type, file);
      if (notJudged(verdict.rule, corpus.description)) {
        // A file damaged in that one rule must pass, or fail only at a later
        // byte that the damage broke too (a recording_length that no longer
        // fits the number), or the list says too much; a file damaged
        // otherwise (a cut, a zero tail) may break other rules first.
        const offset = error === null ? null : failingOffset(parsed, error);
        check(error === null || item.damage !== verdict.rule || offset > verdict.offset,
          `${what}: ${verdict.rule} is listed as beyond ${corpus.description}.ksy, yet the file fails at its ` +
          `byte ${offset} (${error})`);
      } else if (check(error !== null, `${what}: breaks ${verdict.rule} at ${verdict.offset}, yet parses, and ` +
          `file-format.md does not list ${verdict.rule} as beyond ${corpus.description}.ksy`)) {
        const offset = failingOffset(parsed, error);
        check(offset === verdict.offset,
          `${what}: fails at byte ${offset} (${error.name}: ${error.message}), the manifest says ` +
          `${verdict.rule} at ${verdict.offset}`);
        expressed.add(verdict.rule);
      }
    }
  }
  // Every rule of the formats is met in the corpora, and either expressed or
  // listed as beyond the descriptions; every id listed is a rule.
  const rules = run('kolvento-damage', ['--list-rules']).split('\n').map((line) => line.split(/\s+/)[0])
    .filter((rule) => /^[a-z0-9-]+$/.test(rule));
  for (const rule of rules) {
    check(expressed.has(rule) || notJudged(rule), `rule ${rule}: checked in the corpora or listed as not expressed`);
  }
  for (const { id } of NOT_JUDGED) {
    check(rules.some((rule) => names(id, rule) && met.has(rule)),
      `file-format.md lists ${id} as beyond the descriptions: a rule of kolvento-damage met in the corpora`);
  }
}

// Both descriptions carry the same types, the one for files under a
// scenario holding them rather than importing them (its doc says why).
function sameTypes() {
  const calls = loadKsy('kolvento_calls');
  const scenario = loadKsy('kolvento_scenario_calls');
  check(util.isDeepStrictEqual(calls.types, scenario.types),
    'kolvento_scenario_calls.ksy has the types of kolvento_calls.ksy, word for word');
  check(util.isDeepStrictEqual(calls.instances, scenario.instances),
    'kolvento_scenario_calls.ksy has the instances of kolvento_calls.ksy, word for word');
  check(calls.seq[0].type === 'entry(with_recordings, true)' &&
    scenario.seq[0].type === 'entry(with_recordings, false)',
    `the default law is kept by kolvento_calls.ksy (${calls.seq[0].type}) and left out by ` +
    `kolvento_scenario_calls.ksy (${scenario.seq[0].type})`);
}

(async () => {
  sameTypes();
  const Types = await compileDescriptions();
  generatedFiles(Types);
  damageCorpus(Types);
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
