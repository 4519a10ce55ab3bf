#include "Renderer.h"

#include <cstring>
#include <epoxy/gl.h>
#include <gtk/gtk.h>

// GTK draws its windows with OpenGL. Where OpenGL itself is drawn in software (no graphics
// card: a virtual machine, a remote or virtual display), that costs some 100 MB for the
// first window and 17 MB for every further one, and its threads take the processor from the
// window; GTK's cairo renderer draws the same windows for a fraction of it. A renderer the
// user chose (GSK_RENDERER) stands.
void ChooseRenderer()
{
    GdkDisplay *display = gdk_display_get_default();
    if (!display || g_getenv("GSK_RENDERER"))
        return;
    GError *error = nullptr;
    g_autoptr(GdkGLContext) context = gdk_display_prepare_gl(display, &error) ? gdk_display_create_gl_context(display, &error) : nullptr;
    bool software = false;
    if (context && gdk_gl_context_realize(context, &error)) {
        gdk_gl_context_make_current(context);
        const auto *name = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
        software = name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "Software Rasterizer"));
        gdk_gl_context_clear_current();
    }
    g_clear_error(&error); // without OpenGL at all, GTK falls back by itself
    if (software)
        g_setenv("GSK_RENDERER", "cairo", TRUE);
}
