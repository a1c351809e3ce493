// The live page's files from page/, each as its text, built into the program.
#pragma once

namespace tolvek_sim {

// The live page's files in page/, each as its text, which the build puts in
// (cmake/Embed.cmake).

/// live.html: the page, with {{name}} where each of its parts goes.
extern const char* const kLiveHtml;
/// live.css: its style sheet.
extern const char* const kLiveCss;
/// The page's scripts, which draw with the replay page's viewer (output/page/viewer.js), in
/// the order the page holds them.
extern const char* const kLiveStateJs;  ///< state.js: the page's state and its way to the session
extern const char* const kLiveLogJs;    ///< log.js: the log and the console line
extern const char* const kLiveControlsJs;  ///< controls.js: the settings' and commands' controls
extern const char* const kLiveSetupJs;     ///< setup.js: the setup for the game and its address
extern const char* const kLiveStatusJs;    ///< status.js: the session's state as the page shows it
extern const char* const kLiveKeysJs;      ///< keys.js: the keys
extern const char* const kLiveDownloadJs;  ///< download.js: the download of the replay page
extern const char* const kLiveFramesJs;    ///< frames.js: the frames drawn
extern const char* const kLivePointerJs;   ///< pointer.js: the pointer on the picture
extern const char* const kLiveSocketJs;    ///< socket.js: the socket and its messages

}  // namespace tolvek_sim
