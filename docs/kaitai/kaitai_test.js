// The Kaitai Struct descriptions of the call files against Kolvento's own
// reader: compiled to JavaScript with the compiler library, run with the
// JavaScript runtime, on files the programs make.
//
//   node kaitai_test.js KSY_DIR WORK_DIR BUILD_DIR SCENARIO_DIR
//
// (with NODE_PATH naming the node_modules that hold kaitai-struct-compiler,
// kaitai-struct and js-yaml). It checks that:
// - both descriptions compile for every language file-format.md names;
// - on generated files of both formats, and on a file of every example
//   scenario, every field the description decodes, of every entry, is what
//   kolvento-inspect --json says;
// - on the damage corpus of both formats, every file that a correct reader
//   must reject fails to parse at the byte the corpus's manifest names, every
//   sound file parses, and a file that breaks a rule the description cannot
//   express (listed once, below) parses too.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const yaml = require('js-yaml');
const compiler = require('kaitai-struct-compiler');
const KaitaiStream = require('kaitai-struct/KaitaiStream');

// The rules of the formats that the description does not express, with the
// reason (file-format.md, "The Kaitai Struct description", says the same).
const NOT_EXPRESSED = {
  'recording-samples': 'the 44,969 sample bytes of the ten clips are not in the description',
};

// The languages file-format.md shows how to generate a parser for.
const LANGUAGES = ['csharp', 'java', 'python', 'go', 'cpp_stl', 'javascript'];

const [ksyDir, workDir, buildDir, scenarioDir] = process.argv.slice(2);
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

// Compiles both descriptions into workDir/js for this process, in debug mode
// (which records where every field starts and ends), and for the other
// languages to check that they compile.
async function compileDescriptions() {
  const jsDir = path.join(workDir, 'js');
  fs.mkdirSync(jsDir, { recursive: true });
  for (const name of ['kolvento_calls', 'kolvento_scenario_calls']) {
    for (const language of LANGUAGES) {
      let files = {};
      try {
        files = await compiler.compile(language, loadKsy(name), importer, language === 'javascript');
      } catch (error) {
        check(false, `${name}.ksy does not compile for ${language}: ${error}`);
        continue;
      }
      check(Object.keys(files).length > 0, `${name}.ksy compiles for ${language}`);
      if (language === 'javascript') {
        for (const [file, text] of Object.entries(files)) fs.writeFileSync(path.join(jsDir, file), text);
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

// Every decoded field of every entry against the inspector's export.
function compareWithInspector(Type, file, inspectArgs, what) {
  const exported = run('kolvento-inspect', ['--json', ...inspectArgs, file]).split('\n').filter((line) => line !== '')
    .map((line) => JSON.parse(line));
  const { parsed, error } = parse(Type, file);
  if (!check(error === null, `${what}: parses (${error})`)) return;
  if (!check(parsed.entries.length === exported.length,
    `${what}: ${parsed.entries.length} entries decoded, the inspector exports ${exported.length}`)) return;
  check(exported.length > 0, `${what}: holds entries`);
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

function damageCorpus(Types) {
  const expressed = new Set();
  for (const mode of [[], ['--recordings']]) {
    const dir = path.join(workDir, `corpus${mode.length ? '-recordings' : '-plain'}`);
    fs.rmSync(dir, { recursive: true, force: true });
    run('kolvento-damage', ['--seed', '1', '--count', '200', ...mode, '--all', dir]);
    const manifest = fs.readFileSync(path.join(dir, 'corpus.jsonl'), 'utf8').split('\n').filter((l) => l !== '')
      .map((line) => JSON.parse(line));
    check(manifest.length > 20, `${dir}: a corpus of ${manifest.length} files`);
    for (const item of manifest) {
      const { parsed, error } = parse(Types.KolventoCalls, path.join(dir, item.name));
      const verdict = item.verdict;
      if (verdict.valid) {
        check(error === null, `${item.name}: sound, parses (${error})`);
      } else if (verdict.rule in NOT_EXPRESSED) {
        // Listed as not expressed: the description must indeed let it pass,
        // or the list is out of date.
        check(error === null, `${item.name}: ${verdict.rule} is listed as not expressed, yet fails (${error})`);
      } else if (check(error !== null, `${item.name}: breaks ${verdict.rule} at ${verdict.offset}, yet parses`)) {
        const offset = failingOffset(parsed, error);
        check(offset === verdict.offset,
          `${item.name}: fails at byte ${offset} (${error.name}: ${error.message}), the manifest says ` +
          `${verdict.rule} at ${verdict.offset}`);
        expressed.add(verdict.rule);
      }
    }
  }
  // Every rule of the formats is either expressed and met in the corpus, or
  // listed as not expressed.
  const rules = run('kolvento-damage', ['--list-rules']).split('\n').map((line) => line.split(/\s+/)[0])
    .filter((rule) => /^[a-z0-9-]+$/.test(rule));
  for (const rule of rules) {
    if (rule.startsWith('scenario-')) continue;  // a scenario's own rules: kolvento-inspect --scenario
    check(expressed.has(rule) || rule in NOT_EXPRESSED, `rule ${rule}: checked in the corpus or listed as not expressed`);
  }
}

(async () => {
  const Types = await compileDescriptions();
  generatedFiles(Types);
  damageCorpus(Types);
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
