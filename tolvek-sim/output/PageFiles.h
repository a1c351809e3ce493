// The replay page's files from page/, each as its text, built into the program.
#pragma once

namespace tolvek_sim {

// The replay page's files in page/, each as its text, which the build puts in
// (cmake/Embed.cmake).

/// page.html: the page, with {{name}} where each of its parts goes.
extern const char* const kPageHtml;
/// page.css: its style sheet.
extern const char* const kPageCss;
/// viewer.js: the drawing of a frame, pure functions a module exports.
extern const char* const kViewerJs;
/// timeline.js: the words and marks for the session's time, pure functions too.
extern const char* const kTimelineJs;
/// page.js: the page's player, which uses the functions of the two by name.
extern const char* const kPageJs;

}  // namespace tolvek_sim
