/*
 * Fills a GlApi with one look-up per name in HT_GL_FUNCTIONS, carrying on past failures so that
 * missing names every absent function, as in "glFenceSync, glDeleteSync".
 */
#include "engine/render/gl_api.h"

namespace engine {

bool GlApi::Load(void* (*lookup)(const char*), std::string& missing) {
    missing.clear();
#define HT_GL_LOAD(type, name)                                                                               \
    name = reinterpret_cast<type>(lookup("gl" #name));                                                       \
    if (!name) missing += (missing.empty() ? "gl" : ", gl") + std::string(#name);
    HT_GL_FUNCTIONS(HT_GL_LOAD)
#undef HT_GL_LOAD
    return missing.empty();
}

} // namespace engine
