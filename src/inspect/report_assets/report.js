// The report page's own script. The page is a fixed template: every element
// that shows the file is built here from the one JSON document the page
// carries (#report-data), with createElement and textContent only, so that
// whatever a file's name or content holds stays text. Then the charts are
// drawn by Chart.js, and the heatmap, waveforms and spectrograms, which
// Chart.js has no chart for, on canvases here.
// What the canvases show is kept in window.kolventoDrawn, so that a test can
// read back the numbers behind every picture.
(function () {
  'use strict';

  const data = JSON.parse(document.getElementById('report-data').textContent);
  const texts = data.texts;
  const summary = data.summary;
  const expected = data.expected;
  const drawn = { heatmap: null, recordings: [] };
  window.kolventoDrawn = drawn;

  const observedColour = '#2b6cb0';
  const expectedColour = '#a0aec0';

  // An element with its attributes (set as properties: never parsed as
  // markup) and its children, each a node or a string shown as text.
  function make(tag, properties, ...children) {
    const made = document.createElement(tag);
    Object.assign(made, properties || {});
    for (const child of children) {
      if (child === null || child === undefined) continue;
      made.append(typeof child === 'string' ? document.createTextNode(child) : child);
    }
    return made;
  }

  // "<strong>heading</strong>: message", as each verdict line begins.
  function headed(heading, message) {
    return [make('strong', null, heading), ': ' + message];
  }

  function verdictSection() {
    const verdict = data.verdict;
    const section = make('section', { id: 'verdict', className: 'verdict ' + (verdict.status === 'valid' ? 'valid' : 'invalid') });
    section.append(make('p', null, ...headed(verdict.heading, verdict.message)));
    if (verdict.partial) section.append(make('p', { className: 'partial' }, verdict.partial));
    return section;
  }

  function conformanceSection() {
    const conformance = data.conformance;
    if (!conformance) return null;
    const section = make('section', { id: 'conformance' }, make('h2', null, conformance.heading),
      make('p', { className: 'scenario' }, conformance.scenario));
    if (conformance.not_tested) {
      section.append(make('p', null, conformance.not_tested));
      return section;
    }
    section.append(make('p', { className: conformance.conforms ? 'valid' : 'invalid' },
      ...headed(conformance.outcome, conformance.counts)));
    const head = make('tr', null, ...conformance.columns.map((column) => make('th', null, column)));
    const rows = conformance.tests.map((test) => {
      const row = make('tr', { id: 'test-' + test.id }, make('td', null, test.name));
      if (test.not_tested) {
        row.append(make('td', { colSpan: 4 }, test.reason));
      } else {
        row.append(make('td', null, test.statistic), make('td', null, String(test.degrees)),
          make('td', null, test.p_value), make('td', { className: test.fails ? 'invalid' : 'valid' }, test.result));
      }
      return row;
    });
    section.append(make('table', null, make('thead', null, head), make('tbody', null, ...rows)));
    return section;
  }

  // The top callers' chart is as tall as its bars need to have every
  // number named: at the common height Chart.js would name every other one.
  const frameClasses = { heatmap: 'heatmap', 'chart-top': 'frame tall' };

  function chartsSection() {
    return make('div', { className: 'charts' }, ...data.charts.map((chart) => {
      // A chart of nothing sure: its note alone.
      const frame = chart.empty ? null : make('div', { className: frameClasses[chart.canvas] || 'frame' },
        make('canvas', { id: chart.canvas }));
      return make('section', { className: chart.wide ? 'chart wide' : 'chart' }, make('h2', null, chart.title), frame,
        chart.note ? make('p', { className: 'note' }, chart.note) : null);
    }));
  }

  function recordingsSection() {
    if (data.recordings.length === 0) return null;
    return make('section', { id: 'recordings' }, make('h2', null, data.recordings_heading),
      ...data.recordings.map((recording, n) => make('article', { className: 'recording' },
        make('h3', null, recording.heading),
        make('p', { className: 'transcript', id: 'transcript-' + n }),
        make('canvas', { className: 'waveform', id: 'waveform-' + n }),
        make('canvas', { className: 'spectrogram', id: 'spectrogram-' + n }),
        make('audio', { controls: true, preload: 'none', id: 'player-' + n }))));
  }

  // The page's words and sections, before anything is drawn on them.
  function buildPage() {
    document.documentElement.lang = data.language;
    document.title = data.title;
    document.head.append(make('meta', { name: 'generator', content: data.generator }));
    document.getElementById('title').textContent = data.title;
    document.getElementById('report').append(...[verdictSection(), conformanceSection(), chartsSection(),
      recordingsSection()].filter((section) => section !== null));
    document.getElementById('footer').textContent = data.footer;
  }

  function format(text, value) {
    return text.replace('%s', String(value));
  }

  const grouped = new Intl.NumberFormat(data.language);

  // Each bar's count written at its end, for a chart read number by number.
  const countAtEachBar = {
    id: 'countAtEachBar',
    afterDatasetsDraw(chart) {
      const context = chart.ctx;
      context.save();
      context.font = '12px sans-serif';
      context.fillStyle = '#1a202c';
      context.textAlign = 'left';
      context.textBaseline = 'middle';
      // Stacked bars (at least, then up to at most): the end of the last.
      const last = chart.data.datasets.length - 1;
      chart.getDatasetMeta(last).data.forEach((bar, i) => {
        const counts = chart.data.datasets.map((d) => d.data[i]);
        const text = counts.length === 1 ? grouped.format(counts[0]) :
          grouped.format(counts[0]) + '\u2013' + grouped.format(counts[0] + counts[1]);
        context.fillText(text, bar.x + 4, bar.y);
      });
      context.restore();
    },
  };

  // "2001-01-31" for day `n` (0 or more) after `first`, "2001-03" for month `n`.
  function periodLabels(periods) {
    const [year, month, day] = periods.first ? periods.first.split('-').map(Number) : [0, 1, 1];
    return periods.counts.map((_, n) => {
      if (periods.unit === 'month') {
        const index = year * 12 + month - 1 + n;
        return String(Math.floor(index / 12)).padStart(4, '0') + '-' + String(index % 12 + 1).padStart(2, '0');
      }
      const date = new Date(0);
      date.setUTCFullYear(year, month - 1, day + n);
      return date.toISOString().slice(0, 10);
    });
  }

  function canvas(id) {
    return document.getElementById(id);
  }

  // A bar chart of the observed counts and, when the scenario gives them,
  // the expected ones beside them.
  function barChart(id, labels, observed, expectedCounts, extra, plugins) {
    const element = canvas(id);
    if (!element) return;
    const datasets = [{ label: texts.observed, data: observed, backgroundColor: observedColour }];
    if (expectedCounts) {
      datasets.push({ label: texts.expected, data: expectedCounts, backgroundColor: expectedColour });
    }
    const options = {
      locale: document.documentElement.lang,  // numbers in the page's language: "1 400" in Polish
      animation: false,
      responsive: true,
      maintainAspectRatio: false,
      plugins: { legend: { display: datasets.length > 1 } },
      scales: { y: { beginAtZero: true } },
    };
    Object.assign(options, extra || {});
    new Chart(element, { type: 'bar', data: { labels: labels, datasets: datasets }, options: options,
      plugins: plugins || [] });
  }

  function expectedOf(name) {
    return expected[name] ? expected[name].expected.map((e) => Math.round(e * 10) / 10) : null;
  }

  function drawCharts() {
    const kinds = [0, 1, 2, 3];
    // Against a scenario, the counts its test compared: the duplicates left out.
    const observedKinds = expected.kinds ? expected.kinds.observed : summary.kinds;
    barChart('chart-kinds', kinds.map((k) => format(texts.kind, k)), observedKinds, expectedOf('kinds'));

    const hours = Array.from({ length: 24 }, (_, h) => h);
    if (expected.hours) barChart('chart-hours', hours.map(String), expected.hours.observed, expectedOf('hours'));
    if (expected.weekdays) {
      barChart('chart-weekdays', texts.weekdays, expected.weekdays.observed, expectedOf('weekdays'));
    }

    // Every day (or month) of the span, those without calls at 0.
    const periods = data.periods;
    // Many days: bars that touch, or the thinnest would vanish.
    const touching = periods.counts.length > 60 ?
      { datasets: { bar: { barPercentage: 1, categoryPercentage: 1 } } } : {};
    barChart('chart-periods', periodLabels(periods), periods.counts, null, touching);

    const shapes = ['national', 'international', 'short', 'other'];
    barChart('chart-shapes', shapes.map((s) => texts.shapes[s]), shapes.map((s) => summary.number_shapes[s]), null);

    const lengths = Object.keys(summary.number_lengths).map(Number).sort((a, b) => a - b);
    barChart('chart-lengths', lengths.map((l) => format(texts.digits, l)),
      lengths.map((l) => summary.number_lengths[String(l)]), null);

    if (expected.patterns) {
      barChart('chart-patterns', expected.patterns.labels, expected.patterns.observed, expectedOf('patterns'));
    }

    // Across, every number named and its count at the end of its bar, with
    // room beyond the longest for the count. Past the numbers counted
    // exactly, each number's calls lie between two bounds: at least as the
    // dark bar, at most as the light one beyond it.
    const top = summary.recurrence.top;
    const across = {
      indexAxis: 'y',
      scales: { x: { beginAtZero: true, grace: '12%' }, y: { ticks: { autoSkip: false } } },
    };
    if (summary.recurrence.exact) {
      barChart('chart-top', top.map((t) => t[0]), top.map((t) => t[1]), null, across, [countAtEachBar]);
    } else if (canvas('chart-top')) {
      across.scales.x.stacked = true;
      across.scales.y.stacked = true;
      across.plugins = { legend: { display: true } };
      new Chart(canvas('chart-top'), {
        type: 'bar',
        data: {
          labels: top.map((t) => t[0]),
          datasets: [
            { label: texts.at_least, data: top.map((t) => t[1]), backgroundColor: observedColour },
            { label: texts.perhaps, data: top.map((t) => t[2] - t[1]), backgroundColor: expectedColour },
          ],
        },
        options: Object.assign({ locale: data.language, animation: false, responsive: true,
          maintainAspectRatio: false }, across),
        plugins: [countAtEachBar],
      });
    }

    // A logarithmic axis: the numbers that call once outnumber the others by
    // powers of ten, and on a linear one every other bar would vanish. The
    // axis starts below 1, so that a count of 1 still has a bar, and is named
    // at its powers of ten.
    const perNumber = summary.recurrence.calls_per_number;
    barChart('chart-recurrence', perNumber.map((c) => String(c[0])), perNumber.map((c) => c[1]), null, {
      scales: {
        x: { title: { display: true, text: texts.calls_of_a_number } },
        y: {
          type: 'logarithmic',
          min: 0.5,
          title: { display: true, text: texts.numbers },
          ticks: {
            callback: (value) => {
              const power = Math.log10(value);
              return value >= 1 && Math.abs(power - Math.round(power)) < 1e-9 ? grouped.format(value) : null;
            },
          },
        },
      },
    });

    if (summary.recording_durations) {
      const bins = summary.recording_durations.counts;
      barChart('chart-durations', bins.map((b) => (b[0] / 1000).toFixed(2) + ' ' + texts.seconds),
        bins.map((b) => b[1]), null);
    }
  }

  // Calls by hour (across) and day of the week (down), darker for more.
  function drawHeatmap() {
    const element = canvas('heatmap');
    const table = summary.by_weekday_and_hour;
    drawn.heatmap = table.map((row) => row.slice());
    const labelWidth = 110;
    const top = 22;
    const width = Math.max(element.parentElement.clientWidth, 480);
    const cell = Math.floor((width - labelWidth) / 24);
    const height = top + cell * 7 / 1.6;
    const rowHeight = (height - top) / 7;
    element.width = labelWidth + cell * 24;
    element.height = Math.ceil(height);
    const context = element.getContext('2d');
    const most = Math.max(1, ...table.map((row) => Math.max(...row)));
    context.font = '12px sans-serif';
    context.textBaseline = 'middle';
    context.fillStyle = '#222';
    for (let h = 0; h < 24; h += 1) {
      context.textAlign = 'center';
      context.fillText(String(h), labelWidth + (h + 0.5) * cell, top / 2);
    }
    for (let d = 0; d < 7; d += 1) {
      context.textAlign = 'left';
      context.fillStyle = '#222';
      context.fillText(texts.weekdays[d], 0, top + (d + 0.5) * rowHeight);
      for (let h = 0; h < 24; h += 1) {
        const share = table[d][h] / most;
        const light = Math.round(97 - share * 62);
        context.fillStyle = 'hsl(215, 60%, ' + light + '%)';
        context.fillRect(labelWidth + h * cell, top + d * rowHeight, cell - 1, rowHeight - 1);
      }
    }
    element.title = texts.calls;
  }

  function decodeBase64(text) {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The samples of a 16-bit PCM WAV: after its 44-byte header, little-endian.
  function samplesOfWav(bytes) {
    const view = new DataView(bytes.buffer);
    const count = (bytes.length - 44) / 2;
    const samples = new Int16Array(count);
    for (let i = 0; i < count; i += 1) samples[i] = view.getInt16(44 + 2 * i, true);
    return samples;
  }

  function drawWaveform(element, samples, words, rate) {
    const width = Math.max(element.parentElement.clientWidth - 2, 320);
    const height = 120;
    element.width = width;
    element.height = height;
    const context = element.getContext('2d');
    context.fillStyle = '#fff';
    context.fillRect(0, 0, width, height);
    const middle = height / 2;
    const perColumn = samples.length / width;
    context.fillStyle = observedColour;
    for (let x = 0; x < width; x += 1) {
      const from = Math.floor(x * perColumn);
      const to = Math.max(from + 1, Math.floor((x + 1) * perColumn));
      let low = 0;
      let high = 0;
      for (let i = from; i < to && i < samples.length; i += 1) {
        if (samples[i] < low) low = samples[i];
        if (samples[i] > high) high = samples[i];
      }
      const y1 = middle - (high / 32768) * middle;  // the loudest sample up, the quietest down
      const y2 = middle - (low / 32768) * middle;
      context.fillRect(x, y1, 1, Math.max(1, y2 - y1));
    }
    drawWords(context, words, samples.length, width, height);
    context.fillStyle = '#555';
    context.textAlign = 'right';
    context.textBaseline = 'bottom';
    context.fillText((samples.length / rate).toFixed(2) + ' ' + texts.seconds, width - 4, height - 6);
  }

  // Each word's start as a line, its word at the top in white on a dark
  // box: legible on the white of the waveform and on every colour of the
  // spectrogram. A word that would run into the next one's box goes a row
  // lower.
  function drawWords(context, words, total, width, height) {
    context.font = '12px sans-serif';
    context.textAlign = 'left';
    context.textBaseline = 'top';
    const rowHeight = 17;
    const rowEnds = [];
    for (const [word, start] of words) {
      const x = Math.round((start / total) * width) + 0.5;
      context.strokeStyle = 'rgba(255, 255, 255, 0.85)';
      context.lineWidth = 3;
      context.beginPath();
      context.moveTo(x, 0);
      context.lineTo(x, height);
      context.stroke();
      context.strokeStyle = '#9b2c2c';
      context.lineWidth = 1;
      context.stroke();
      const boxWidth = Math.ceil(context.measureText(word).width) + 6;
      let row = rowEnds.findIndex((end) => end < x);
      if (row < 0) row = rowEnds.length;
      rowEnds[row] = x + 1 + boxWidth;
      const y = 2 + row * rowHeight;
      context.fillStyle = 'rgba(26, 32, 44, 0.85)';
      context.fillRect(x + 1, y, boxWidth, rowHeight - 2);
      context.fillStyle = '#fff';
      context.fillText(word, x + 4, y + 2);
    }
  }

  function drawSpectrogram(element, spectrogram, words, sampleCount) {
    const levels = decodeBase64(spectrogram.levels);
    const frames = spectrogram.frames;
    const bins = spectrogram.bins;
    const width = Math.max(element.parentElement.clientWidth - 2, 320);
    const height = 160;
    element.width = width;
    element.height = height;
    const context = element.getContext('2d');
    if (frames > 0) {
      const image = context.createImageData(frames, bins);
      for (let f = 0; f < frames; f += 1) {
        for (let b = 0; b < bins; b += 1) {
          const level = levels[f * bins + b];
          const at = ((bins - 1 - b) * frames + f) * 4;  // the lowest frequency at the bottom
          image.data[at] = Math.min(255, level * 1.6);
          image.data[at + 1] = Math.max(0, level * 1.4 - 110);
          image.data[at + 2] = Math.max(60, 255 - level);
          image.data[at + 3] = 255;
        }
      }
      const picture = document.createElement('canvas');
      picture.width = frames;
      picture.height = bins;
      picture.getContext('2d').putImageData(image, 0, 0);
      context.imageSmoothingEnabled = false;
      context.drawImage(picture, 0, 0, width, height);
    }
    drawWords(context, words, sampleCount, width, height);
    // The band shown, bottom to top, in the corner the words leave free.
    const band = '0\u20134000 ' + texts.hertz;
    context.font = '12px sans-serif';
    const bandWidth = Math.ceil(context.measureText(band).width) + 6;
    context.fillStyle = 'rgba(26, 32, 44, 0.85)';
    context.fillRect(width - bandWidth - 2, height - 17, bandWidth, 15);
    context.fillStyle = '#fff';
    context.textAlign = 'right';
    context.textBaseline = 'bottom';
    context.fillText(band, width - 5, height - 4);
    return Array.from(levels);
  }

  function drawRecordings() {
    data.recordings.forEach((recording, n) => {
      const wav = decodeBase64(recording.wav);
      const samples = samplesOfWav(wav);
      canvas('transcript-' + n).textContent = recording.transcript;
      drawWaveform(canvas('waveform-' + n), samples, recording.words, recording.sample_rate);
      const levels = drawSpectrogram(canvas('spectrogram-' + n), recording.spectrogram, recording.words,
        samples.length);
      const player = canvas('player-' + n);
      player.src = 'data:audio/wav;base64,' + recording.wav;
      drawn.recordings.push({
        entry: recording.entry,
        samples: Array.from(samples),
        words: recording.words,
        spectrogram: { frames: recording.spectrogram.frames, bins: recording.spectrogram.bins, levels: levels },
      });
    });
  }

  buildPage();
  drawCharts();
  drawHeatmap();
  drawRecordings();
  document.body.dataset.drawn = 'true';
})();
