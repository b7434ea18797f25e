#pragma once

// CORVEX_SDK_API marks what the host's pluginsdk library exports.
// CORVEX_PLUGIN_API marks what a plugin module exports to the host's loader.
#if defined(_WIN32)
#  if defined(CORVEX_BUILDING_SDK)
#    define CORVEX_SDK_API __declspec(dllexport)
#  else
#    define CORVEX_SDK_API __declspec(dllimport)
#  endif
#  if defined(CORVEX_BUILDING_PLUGIN)
#    define CORVEX_PLUGIN_API __declspec(dllexport)
#  else
#    define CORVEX_PLUGIN_API
#  endif
#else
#  define CORVEX_SDK_API __attribute__((visibility("default")))
#  if defined(CORVEX_BUILDING_PLUGIN)
#    define CORVEX_PLUGIN_API __attribute__((visibility("default")))
#  else
#    define CORVEX_PLUGIN_API
#  endif
#endif
