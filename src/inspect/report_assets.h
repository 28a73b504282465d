#pragma once

#include <string_view>

// What the report page carries inside it, built into the program from the
// files they name (inspect/embed_report_assets.cmake), so a page opens anywhere with
// no network and no file beside it.
namespace kolvento {

// Chart.js as Debian packages it (libjs-chart.js, chart.min.js), and the
// copyright and permission notice its MIT licence asks to go with it.
extern const std::string_view kChartJs;
extern const std::string_view kChartJsLicence;
// The page's own script (inspect/report_assets/report.js): every element of
// the page built from its data, the Chart.js charts, and the heatmap,
// waveforms and spectrograms on canvases.
extern const std::string_view kReportScript;
// The page itself (inspect/report_assets/report.html): fixed markup with a
// {{slot}} for each asset here and one for the page's data, {{report-data}}.
extern const std::string_view kReportTemplate;
// The page's style sheet (inspect/report_assets/report.css).
extern const std::string_view kReportStyle;

}  // namespace kolvento
