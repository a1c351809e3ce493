#pragma once

namespace tolvek_sim {

// The live page's files in page/, each as its text, which the build puts in
// (cmake/Embed.cmake).

/// live.html: the page, with {{name}} where each of its parts goes.
extern const char* const kLiveHtml;
/// live.css: its style sheet.
extern const char* const kLiveCss;
/// live.js: the page's code, which draws with the replay page's viewer (output/page/viewer.js).
extern const char* const kLiveJs;

}  // namespace tolvek_sim
