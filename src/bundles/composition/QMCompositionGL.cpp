/*
 * Fills one table of OpenGL function pointers on the first call of current() and hands out that
 * same table afterwards. The names go through resolve, which depends on the context current at
 * that moment, and one missing name makes the whole table unavailable. The outcome, good or bad,
 * is kept for the rest of the run.
 */
#include "bundles/composition/QMCompositionGL.h"

#include <EGL/egl.h>
#include <QOpenGLContext>

namespace {

using Proc = void (*)();

Proc resolve(const char* name)
{
    // Qt's contexts look up through their own window system; the headless share group is EGL's.
    if (QOpenGLContext* context = QOpenGLContext::currentContext())
        return context->getProcAddress(name);
    return eglGetProcAddress(name);
}

// The field's own type is deduced as F, so the untyped address is cast to the matching signature.
template <class F> bool load(F& entry, const char* name)
{
    entry = reinterpret_cast<F>(resolve(name));
    return entry != nullptr;
}

bool loadAll(QMCompositionGL& gl)
{
    // The &= form does not stop at a failure, so the remaining entries are still looked up.
    bool ok = true;
    ok &= load(gl.glCreateShader, "glCreateShader");
    ok &= load(gl.glShaderSource, "glShaderSource");
    ok &= load(gl.glCompileShader, "glCompileShader");
    ok &= load(gl.glGetShaderiv, "glGetShaderiv");
    ok &= load(gl.glGetShaderInfoLog, "glGetShaderInfoLog");
    ok &= load(gl.glDeleteShader, "glDeleteShader");
    ok &= load(gl.glCreateProgram, "glCreateProgram");
    ok &= load(gl.glAttachShader, "glAttachShader");
    ok &= load(gl.glLinkProgram, "glLinkProgram");
    ok &= load(gl.glGetProgramiv, "glGetProgramiv");
    ok &= load(gl.glGetProgramInfoLog, "glGetProgramInfoLog");
    ok &= load(gl.glDeleteProgram, "glDeleteProgram");
    ok &= load(gl.glUseProgram, "glUseProgram");
    ok &= load(gl.glGetUniformLocation, "glGetUniformLocation");
    ok &= load(gl.glUniform1f, "glUniform1f");
    ok &= load(gl.glUniform2f, "glUniform2f");
    ok &= load(gl.glUniform4f, "glUniform4f");
    ok &= load(gl.glUniform1i, "glUniform1i");
    ok &= load(gl.glBlendFuncSeparate, "glBlendFuncSeparate");
    ok &= load(gl.glActiveTexture, "glActiveTexture");
    ok &= load(gl.glBindFramebuffer, "glBindFramebuffer");
    return ok;
}

} // namespace

const QMCompositionGL* QMCompositionGL::current()
{
    static QMCompositionGL table;
    // The initialiser writes into table, which therefore has to be declared first.
    static const bool loaded = loadAll(table);
    return loaded ? &table : nullptr;
}
