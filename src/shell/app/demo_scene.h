#pragma once

namespace wf {

class Engine;
class GameObject;

// A small screen to run the shell with until the library's home screen takes its place: a title,
// three buttons, a name field and a shelf of `coverCount` coloured covers in a two-row grid that
// scrolls sideways. Presses are logged ("Demo: pressed Play", "Demo: cover 3").
//   Demo/TopBar/Title, Demo/Buttons/Play|Hello|Clear, Demo/NameField, Demo/Status,
//   Demo/Shelf/Content/Cover1..N
GameObject* buildDemoScene(Engine& engine, int coverCount = 30);

}  // namespace wf
