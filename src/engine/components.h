#pragma once

// Every built-in component in one include.
#include "engine/button.h"
#include "engine/camera.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/layout_group.h"
#include "engine/rect_mask.h"
#include "engine/scroll_rect.h"
#include "engine/text.h"
