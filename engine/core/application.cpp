// Application services.
#include "engine/core/application.h"

#include "engine/core/engine.h"

namespace engine {

void Application::SocialSignIn(std::function<void(bool)> answer) {
    const bool result = settings.socialSignInSucceeds;
    // The answer comes back like a platform callback would: on the main thread, in a later frame.
    engine.Routines().CallAfter(this, 0.0, [answer = std::move(answer), result] {
        if (answer) answer(result);
    });
}

} // namespace engine
