#pragma once

namespace wf {

class Engine;
class MainO;
struct AppServices;

// Builds the lesson package browser on the engine's canvas and returns its controller. Object
// names, for scripts and tests:
//   Lessons/background
//   Lessons/topBar/{back,title,prev,next,download,remove} download opens the zip-URL panel
//   Lessons/lessons/content/lesson(/label)               lesson list, a scroll view over its grid;
//                                                        `lesson` is the template
//   Lessons/pages/content/page(/label)                   page list, the same; `page` the template
//   Lessons/downloadStatus/{text,cancel}                 a download's progress and its Cancel
//   Lessons/Popup, Lessons/Settings                      failures and questions; the grown-ups' question
//   Lessons/webViewFrame                                 the frame the web view covers
//   Lessons/zipUrlPanel/panel/{prompt,field(/text),ok,cancel}
//   Lessons/webView                                      made by the first page opened
MainO* buildLessonsScene(Engine& engine, const AppServices& services);

}  // namespace wf
