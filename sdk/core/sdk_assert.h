// Transitional spelling of ENGINE_ASSERT for the one caller outside sdk/ that still uses it
// (render/window_ad_presenter.cpp). It is not a separate family: it fails through
// engine::AssertFailed. Delete this header once that call reads ENGINE_ASSERT.
#pragma once

#include "engine/core/assert.h"

/// Same as ENGINE_ASSERT(condition, "{}", message).
#define SDK_ASSERT(condition, message) ENGINE_ASSERT(condition, "{}", message)
