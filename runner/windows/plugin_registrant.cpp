/*
 * Discards each returned registrar, because the request itself attaches the plugin.
 */
#include "runner/windows/plugin_registrant.hpp"

namespace tamberlo::windows {

void RegisterAllPlugins(const EngineApi& api, TamberloEngineRef engine) {
  for (const char* name : kPluginNames) api.pluginRegistrar(engine, name);
}

}  // namespace tamberlo::windows
