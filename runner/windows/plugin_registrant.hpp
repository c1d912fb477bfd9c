#pragma once

#include <array>

#include "runner/windows/engine_library.hpp"

namespace tamberlo::windows {

// The engine's plugins in the order they are registered: audio playback,
// document database, file dialogs, App Check, authentication, cloud core,
// Bluetooth LE, text-to-speech, location, runtime permissions, printing
// and PDF, the SQLite library, URL launcher.
inline constexpr std::array<const char*, 13> kPluginNames = {
    "audio_playback", "document_database", "file_dialogs", "app_check",           "authentication", "cloud_core",
    "bluetooth_le",   "text_to_speech",    "location",     "runtime_permissions", "printing",       "sqlite",
    "url_launcher",
};

// Attaches every plugin to the engine through the registrar it gives for
// the plugin's name.
void RegisterAllPlugins(const EngineApi& api, TamberloEngineRef engine);

}  // namespace tamberlo::windows
