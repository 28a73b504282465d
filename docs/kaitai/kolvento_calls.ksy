meta:
  id: kolvento_calls
  title: Kolvento call file (Rozmowy.XR6, or Rozmowy.XA6 with recordings)
  application: Kolvento
  file-extension:
    - xr6
    - xa6
  license: MIT
  ks-version: '0.10'
  encoding: ASCII
  endian: le
doc: |
  A file of synthetic telephone calls as kolvento-cli writes it without a
  scenario: 512-byte records, each followed, in a file with recordings, by a
  G.711 A-law WAV that voices the call's number. There is no header, count or
  checksum; the first record's recording_length (0 only in a plain file)
  tells the two formats apart, as kolvento-inspect decides.

  Every rule that kolvento-inspect checks and that this language can say is
  a `valid` or `contents` here, so a parser generated from this description
  rejects a file that breaks one of them at the field that breaks it. The
  rules it cannot say (the recordings' samples) are listed in file-format.md,
  "The Kaitai Struct description". For a file made under a scenario (times
  to the second, any date, numbers of any length) use
  kolvento_scenario_calls.ksy, which leaves out the default law's rules.
doc-ref: file-format.md
seq:
  - id: entries
    type: entry(with_recordings, true)
    repeat: eos
instances:
  first_recording_length:
    pos: 211
    type: u4
    if: _io.size >= 215
  with_recordings:
    value: _io.size < 215 or first_recording_length != 0
    doc: |
      Whether this is the file with recordings: its first record's
      recording_length is not 0. An empty file is one, of a run whose calls
      were all of kinds 2 and 3 (a plain file holds at least one record); a
      file that ends inside its first record fails to read as either.
types:
  entry:
    doc: One call; in the file with recordings, its record and the recording after it.
    params:
      - id: with_recordings
        type: bool
      - id: default_law
        type: bool
        doc: |
          Whether the calls keep the default generator's law (dates from
          2001-01-01 to 2010-12-28 in whole minutes, days to the 28th,
          numbers of three shapes); false for files made under a scenario.
    seq:
      - id: record
        size: 512
        type: record(with_recordings, default_law)
      - id: recording
        size: record.recording_length
        type: recording
        if: with_recordings

  record:
    doc: |
      The 512-byte call record. Every byte that no field covers is reserved
      and zero; each is checked on its own, so that a broken one is reported
      where it is.
    params:
      - id: with_recordings
        type: bool
      - id: default_law
        type: bool
    seq:
      - id: reserved_0
        type: zero_byte
        repeat: expr
        repeat-expr: 22
      - id: kind
        type: u1
        valid:
          expr: '_ <= (with_recordings ? 1 : 3)'
        doc: The call kind, 0 to 3; only 0 or 1 in the file with recordings.
      - id: reserved_23
        type: zero_byte
        repeat: expr
        repeat-expr: 2
      - id: timestamp
        type: f8
        valid:
          expr: >-
            default_law ? (_ >= 36892.0 and _ < 40541.0 and day <= 28 and minute_whole < 1440.0
            and _ == day_start + minute_whole / 1440.0) : (_ >= 0.0 and _ < 2958466.0
            and millisecond_whole < 86400000.0 and _ == day_start + millisecond_whole / 86400000.0)
        doc: |
          An OLE Automation date: days since 1899-12-30, the time of day as
          the fraction. Under the default law, a date from 2001-01-01
          (day 36892) to 2010-12-28 (day 40540) on a day from the 1st to the
          28th, and exactly the binary64 day + minute / 1440 of its whole
          minute, each operation rounded to binary64 (the same number as
          day + (minute * 60000) / 86400000). Under a scenario, a date from
          1899-12-30 (day 0) to 9999-12-31 (day 2958465), and exactly the
          binary64 day + millisecond / 86400000 of its whole millisecond;
          the scenario's own span and step are not checked here.
      - id: reserved_33
        type: u1
        valid: 0
      - id: code2
        size: 17
        type: text(16, 2, 2, 1, false)
        doc: Always 2 digits.
      - id: code3
        size: 17
        type: text(16, 3, 3, 1, false)
        doc: Always 3 digits.
      - id: number
        size: 32
        type: 'text(31, default_law ? 5 : 0, default_law ? 13 : 31, default_law ? 4 : 1, default_law)'
        doc: |
          The telephone number: under the default law 5 digits beginning
          "19", 9 digits, or 13 digits beginning "00".
      - id: opt_code4
        size: 17
        type: text(16, 0, 4, 4, false)
        doc: Empty, or 4 digits.
      - id: odd_code4
        size: 17
        type: 'text(16, odd_kind ? 4 : 0, odd_kind ? 4 : 0, 1, false)'
        doc: 4 digits for kinds 1 and 3, empty for the others.
      - id: value480
        type: u2
        valid:
          max: 479
      - id: value999
        type: u2
        valid:
          expr: 'kind == 1 ? _ <= 998 : _ == 0'
        doc: 0 to 998 for kind 1, 0 for the others.
      - id: value999_copy
        type: u2
        valid: value999
      - id: reserved_140
        type: zero_byte
        repeat: expr
        repeat-expr: 2
      - id: odd_digit
        type: u1
        valid:
          expr: 'odd_kind ? _ <= 9 : _ == 0'
        doc: 0 to 9 for kinds 1 and 3, 0 for the others.
      - id: reserved_143
        type: zero_byte
        repeat: expr
        repeat-expr: 68
      - id: recording_length
        type: u4
        valid:
          expr: '_ == (with_recordings ? 46 + number.clip_bytes : 0)'
        doc: |
          The bytes of the recording after the record: its 46-byte header
          and the clips of the number's digits. 0 in the plain file.
      - id: reserved_215
        type: zero_byte
        repeat: expr
        repeat-expr: 297
    instances:
      odd_kind:
        value: kind == 1 or kind == 3
      # The arithmetic on the timestamp stays in binary64 until a whole
      # number is taken out of it with to_i, so that every target language
      # computes the same (Go's generated code cannot mix integers and
      # floating-point numbers). Adding and taking away 1.5 * 2^52 rounds a
      # number from 0 to 2^51 to the nearest whole one.
      timestamp_rounded:
        value: (timestamp + 6755399441055744.0) - 6755399441055744.0
      day_start:
        value: 'timestamp_rounded > timestamp ? timestamp_rounded - 1.0 : timestamp_rounded'
        doc: The timestamp's whole days, as a binary64 (its floor).
      fraction:
        value: timestamp - day_start
        doc: The time of day as a fraction of 24 hours (exact).
      minute_whole:
        value: (fraction * 1440 + 6755399441055744.0) - 6755399441055744.0
        doc: The time of day to the nearest minute, as a binary64.
      day_number:
        value: day_start.to_i
        doc: The day, counted from 1899-12-30 (day 0); a file holds no earlier one.
      millisecond_whole:
        value: (fraction * 86400000 + 6755399441055744.0) - 6755399441055744.0
        doc: The time of day to the nearest millisecond, as a binary64.
      millisecond_of_day:
        value: millisecond_whole.to_i
        doc: The time of day to the nearest millisecond (a scenario's calls may have seconds).
      hour:
        value: millisecond_of_day / 3600000
      minute:
        value: millisecond_of_day / 60000 % 60
      second:
        value: millisecond_of_day / 1000 % 60
      millisecond:
        value: millisecond_of_day % 1000
      # The calendar date of day_number, in whole-number steps (proleptic
      # Gregorian, from days counted from 0000-03-01, so that the leap day
      # ends a year).
      civil_days:
        value: day_number + 693899
      civil_day_of_era:
        value: civil_days % 146097
      civil_year_of_era:
        value: >-
          (civil_day_of_era - civil_day_of_era / 1460 + civil_day_of_era / 36524
          - civil_day_of_era / 146096) / 365
      civil_day_of_year:
        value: >-
          civil_day_of_era - (365 * civil_year_of_era + civil_year_of_era / 4
          - civil_year_of_era / 100)
      civil_month_from_march:
        value: (5 * civil_day_of_year + 2) / 153
      day:
        value: civil_day_of_year - (153 * civil_month_from_march + 2) / 5 + 1
        doc: The day of the month, 1 to 31.
      month:
        value: 'civil_month_from_march < 10 ? civil_month_from_march + 3 : civil_month_from_march - 9'
        doc: The month, 1 to 12.
      year:
        value: >-
          civil_year_of_era + civil_days / 146097 * 400 + (month <= 2 ? 1 : 0)

  text:
    doc: |
      A text field of capacity c in c + 1 bytes: the length n (0 to c), n
      characters, then zeros to the end. Kolvento's texts are digits only.
    params:
      - id: capacity
        type: u1
      - id: shortest
        type: u1
        doc: The fewest characters the field may hold.
      - id: longest
        type: u1
        doc: The most characters the field may hold.
      - id: step
        type: u1
        doc: The lengths allowed are shortest, shortest + step, ... up to longest.
      - id: default_shapes
        type: bool
        doc: |
          The default law's numbers: 5 characters begin "19", 13 begin "00".
    seq:
      - id: len
        type: u1
        valid:
          expr: _ <= capacity and _ >= shortest and _ <= longest and (_ - shortest) % step == 0
      - id: chars
        type: 'digit(_index == 0 ? 0 : chars[_index - 1].clip_total, default_shapes and _index < 2 ? (len == 5 ? (_index == 0 ? 0x31 : 0x39) : (len == 13 ? 0x30 : 0)) : 0)'
        repeat: expr
        repeat-expr: len
      - id: padding
        type: zero_byte
        repeat: expr
        repeat-expr: capacity - len
    instances:
      value:
        pos: 1
        size: len
        type: str
      clip_bytes:
        value: 'len == 0 ? 0 : chars.last.clip_total'
        doc: |
          The bytes of the digits' clips together: the samples of the
          recording that voices this number.

  digit:
    doc: A character of a text field, "0" to "9".
    params:
      - id: clip_before
        type: u4
        doc: The clip bytes of the characters before this one.
      - id: expected
        type: u1
        doc: The one character allowed here, or 0 for any digit.
    seq:
      - id: code
        type: u1
        valid:
          expr: _ >= 0x30 and _ <= 0x39 and (expected == 0 or _ == expected)
    instances:
      clip_length:
        value: >-
          code == 0x30 ? 4417 : code == 0x31 ? 4406 : code == 0x32 ? 3318 : code == 0x33 ? 2908 :
          code == 0x34 ? 4401 : code == 0x35 ? 4668 : code == 0x36 ? 4837 : code == 0x37 ? 5086 :
          code == 0x38 ? 4521 : 6407
        doc: The bytes of this digit's clip in a recording.
      clip_total:
        value: clip_before + clip_length

  zero_byte:
    doc: A reserved byte, checked on its own so that a broken one is refused where it is.
    seq:
      - id: value
        type: u1
        valid: 0

  recording:
    doc: |
      The recording after a record: a RIFF WAVE form with a "fmt " chunk of
      18 bytes (G.711 A-law, 8000 Hz, mono) and a "data" chunk, nothing
      else, and no pad byte after odd-sized data. Only the two sizes differ
      from one recording to the next.
    seq:
      - id: riff_magic
        contents: RIFF
      - id: riff_size
        type: u4
        valid: _io.size - 8
      - id: wave_magic
        contents: WAVE
      - id: fmt_magic
        contents: 'fmt '
      - id: fmt_size
        type: u4
        valid: 18
      - id: format_tag
        type: u2
        valid: 6
        doc: G.711 A-law.
      - id: channels
        type: u2
        valid: 1
      - id: sample_rate
        type: u4
        valid: 8000
      - id: byte_rate
        type: u4
        valid: 8000
      - id: block_align
        type: u2
        valid: 1
      - id: bits_per_sample
        type: u2
        valid: 8
      - id: extra_size
        type: u2
        valid: 0
      - id: data_magic
        contents: data
      - id: data_size
        type: u4
        valid: _io.size - 46
      - id: samples
        size: data_size
        doc: |
          The A-law samples: the built-in clips of the number's digits, one
          after the other. Their bytes are not checked here.
