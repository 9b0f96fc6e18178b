#pragma once
// Application services of one run: quitting, the version text, the device's internet
// reachability and the platform's social sign-in.

#include <functional>
#include <string>

namespace engine {

class Engine;

enum class InternetReachability { NotReachable, ViaCarrierNetwork, ViaLocalNetwork };

struct ApplicationSettings {
    std::string versionText = "0.1.0";
    InternetReachability reachability = InternetReachability::ViaLocalNetwork;
    bool socialSignInSucceeds = true; ///< what the platform answers to a sign-in request
    /// A fade to black over a screen that something opaque already covers is skipped (the
    /// window: a person would only wait for it). Headless runs keep every fade, so their frames,
    /// state hashes and record files stay as they were.
    bool skipFadesOverCoveredScreens = false;
};

class Application {
public:
    Application(Engine& engine, ApplicationSettings settings)
        : engine(engine), settings(std::move(settings)) {}
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    /// Asks the run loop to end after the current frame.
    void Quit() noexcept { quitRequested = true; }
    [[nodiscard]] bool IsQuitRequested() const noexcept { return quitRequested; }

    [[nodiscard]] const std::string& VersionText() const noexcept { return settings.versionText; }

    [[nodiscard]] InternetReachability Reachability() const noexcept {
        return settings.reachability;
    }
    void SetReachability(InternetReachability value) noexcept { settings.reachability = value; }

    [[nodiscard]] bool SkipFadesOverCoveredScreens() const noexcept {
        return settings.skipFadesOverCoveredScreens;
    }

    /// Signs the local user in to the platform's social service; `answer` runs on the main
    /// thread during a later frame with the result.
    void SocialSignIn(std::function<void(bool)> answer);
    void SetSocialSignInResult(bool succeeds) noexcept { settings.socialSignInSucceeds = succeeds; }

private:
    Engine& engine;
    ApplicationSettings settings;
    bool quitRequested = false;
};

} // namespace engine
