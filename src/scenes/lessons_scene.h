#pragma once

namespace wf {

class Engine;
class MainO;
struct AppServices;

// Builds the lesson package browser on the engine's canvas and returns its controller. Object
// names, for scripts and tests:
//   Lessons/background
//   Lessons/topBar/{back,title,prev,next,download}       download opens the zip-URL panel
//   Lessons/lessons/lesson(/label)                       lesson list; `lesson` is the template
//   Lessons/pages/page(/label)                           page list; `page` is the template
//   Lessons/webViewFrame                                 the frame the web view covers
//   Lessons/zipUrlPanel/panel/{prompt,field(/text),ok,cancel}
//   Lessons/webView                                      made by the first page opened
MainO* buildLessonsScene(Engine& engine, const AppServices& services);

}  // namespace wf
