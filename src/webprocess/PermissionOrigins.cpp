// Loaded by the engine into every web process of the program's pages. Before a page's own
// script runs in a frame, the functions through which a page asks for a permission (location,
// the clipboard, notifications, camera, microphone, the screen) or opens a dialog (alert,
// confirm, prompt, print) are wrapped so that each call first tells the window which frame's
// site asks. The site is read in a script world of our
// own, which the page cannot reach; the page cannot unwrap the functions, which are fixed in
// place, and every frame, blank ones included, gets its own wrapped copies. A request that
// comes without word of its origin is refused by the window (a dialog names no site).
#include <webkit/webkit-web-process-extension.h>

namespace {
WebKitScriptWorld *ownWorld()
{
    static WebKitScriptWorld *world = webkit_script_world_new_with_name("kestrova-vantorell-origins");
    return world;
}

struct FrameOf {
    WebKitWebPage *page; // weak: the page outlives its frames' script objects or clears them
    WebKitFrame *frame;
};

// The frame's origin as its document has it (inherited by blank frames, "null" for sandboxed
// ones), read where the page's script cannot replace what it reads.
gchar *originOf(WebKitFrame *frame)
{
    g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, ownWorld());
    g_autoptr(JSCValue) origin = jsc_context_evaluate(context, "self.origin", -1);
    return origin && jsc_value_is_string(origin) ? jsc_value_to_string(origin) : g_strdup("null");
}

void report(const char *kind, gpointer data)
{
    auto *of = static_cast<FrameOf *>(data);
    if (!of->page || !kind)
        return;
    gchar *origin = originOf(of->frame);
    WebKitUserMessage *message = webkit_user_message_new(
        "kv-permission-origin", g_variant_new("(ssb)", kind, origin, webkit_frame_is_main_frame(of->frame)));
    webkit_web_page_send_message_to_view(of->page, message, nullptr, nullptr, nullptr);
    g_free(origin);
}

const char *const WrapScript = R"((function (report) {
  'use strict';
  const apply = Reflect.apply, describe = Object.getOwnPropertyDescriptor, define = Object.defineProperty;
  const wrap = (holder, name, kind) => {
    const found = holder && describe(holder, name);
    if (!found || typeof found.value !== 'function')
      return;
    const original = found.value;
    const wrapped = { [name]() { report(kind); return apply(original, this, arguments); } }[name];
    define(holder, name, { value: wrapped, writable: false, configurable: false, enumerable: found.enumerable });
  };
  const prototype = (type) => type && type.prototype;
  wrap(prototype(self.Geolocation), 'getCurrentPosition', 'location');
  wrap(prototype(self.Geolocation), 'watchPosition', 'location');
  wrap(prototype(self.Clipboard), 'readText', 'clipboard reading');
  wrap(prototype(self.Clipboard), 'read', 'clipboard reading');
  wrap(self.Notification, 'requestPermission', 'notifications');
  wrap(prototype(self.MediaDevices), 'getUserMedia', 'media');
  wrap(prototype(self.MediaDevices), 'getDisplayMedia', 'screen sharing');
  // A page's dialogs name who shows them, too.
  wrap(self, 'alert', 'dialog');
  wrap(self, 'confirm', 'dialog');
  wrap(self, 'prompt', 'dialog');
  wrap(self, 'print', 'print');
}))";

void onWindowObjectCleared(WebKitScriptWorld *world, WebKitWebPage *page, WebKitFrame *frame, gpointer)
{
    g_autoptr(JSCContext) context = webkit_frame_get_js_context_for_script_world(frame, world);
    auto *of = new FrameOf{page, WEBKIT_FRAME(g_object_ref(frame))};
    g_object_add_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer *>(&of->page));
    g_autoptr(JSCValue) reporter = jsc_value_new_function(context, nullptr, G_CALLBACK(report), of,
                                                [](gpointer data) {
                                                    auto *of = static_cast<FrameOf *>(data);
                                                    if (of->page)
                                                        g_object_remove_weak_pointer(G_OBJECT(of->page), reinterpret_cast<gpointer *>(&of->page));
                                                    g_object_unref(of->frame);
                                                    delete of;
                                                },
                                                G_TYPE_NONE, 1, G_TYPE_STRING);
    g_autoptr(JSCValue) install = jsc_context_evaluate(context, WrapScript, -1);
    if (install && jsc_value_is_function(install)) {
        g_autoptr(JSCValue) done = jsc_value_function_call(install, JSC_TYPE_VALUE, reporter, G_TYPE_NONE);
    }
}
} // namespace

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(WebKitWebProcessExtension *)
{
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(onWindowObjectCleared), nullptr);
}
