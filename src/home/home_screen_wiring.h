#pragma once

#include "home/catalogue_loader.h"
#include "home/cover_taps.h"
#include "services/callbacks.h"

namespace wf {

class ReaderInstalls;
class UIIconsMenu;

// What the home screen lends the objects it is made of, each through the narrow view that object
// takes: none of them holds the screen. Every deferred callback holds the screen weakly and does
// nothing once it has gone.

// What the start-up reads of `screen` and reports to it; it runs as a routine of the screen.
CatalogueScreen catalogueScreenOf(UIIconsMenu& screen);
// What a tap on one of `screen`'s covers reads of it and asks of it.
CoverTapScreen coverTapScreenOf(UIIconsMenu& screen);
// `installs` asks `screen` for the bucket in force and tells it every change, which its cells show.
void observeInstalls(UIIconsMenu& screen, ReaderInstalls& installs);
// Where the version check sends its store link: out through `screen`'s ways out.
TextCallback storeOpenerOf(UIIconsMenu& screen);

}  // namespace wf
