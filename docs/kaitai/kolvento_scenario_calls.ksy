meta:
  id: kolvento_scenario_calls
  title: Kolvento call file made under a scenario (Rozmowy.XR6, Rozmowy.XA6)
  application: Kolvento
  file-extension:
    - xr6
    - xa6
  license: MIT
  ks-version: '0.11'
  endian: le
  imports:
    - kolvento_calls
doc: |
  The same two formats as kolvento_calls.ksy, for files that kolvento-cli
  wrote under a scenario (--scenario FILE): every rule of the formats holds,
  but the times may fall on any date and to the second or the millisecond,
  and the numbers may have any length up to 31 digits. What the scenario
  itself promises (its span, step, weights, patterns, order and population)
  depends on the scenario and is not checked here; kolvento-inspect
  --scenario FILE checks it. Needs kolvento_calls.ksy beside it.
doc-ref: scenarios.md
seq:
  - id: entries
    type: kolvento_calls::entry(with_recordings, false)
    repeat: eos
instances:
  first_recording_length:
    pos: 211
    type: u4
    if: _io.size >= 215
  with_recordings:
    value: _io.size >= 215 and first_recording_length != 0
