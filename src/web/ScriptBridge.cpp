// The view's script bridge: what the program runs in the page runs in a world of its own,
// which the page's scripts cannot see or replace, and long texts come and go in pieces.
#include "HtmlView.h"

#include "core/desktop/AppPath.h"
#include "CertificateError.h"
#include "core/text/SiteAddress.h"
#include "core/settings/SitePermissions.h"
#include "core/text/Text.h"
#include "core/text/TypedAddress.h"
#include <glibmm/main.h>
#include <glibmm/wrap.h>
#include <gtkmm/eventcontrollerlegacy.h>
#include <algorithm>
#include <map>
#include <gtk/gtk.h>
#include <random>

void HtmlView::callInOwnWorld(const char *body, GVariant *arguments, std::function<void(JSCValue *)> done)
{
    struct Call {
        std::weak_ptr<char> alive;
        std::function<void(JSCValue *)> done;
    };
    auto *call = new Call{m_life.Token(), std::move(done)};
    // In a world of our own: the page's script cannot see or replace what runs here.
    webkit_web_view_call_async_javascript_function(
        m_view, body, -1, arguments, "kestrova-vantorell", nullptr, nullptr,
        [](GObject *source, GAsyncResult *result, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call *>(data));
            GError *error = nullptr;
            g_autoptr(JSCValue) value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            g_clear_error(&error);
            if (!call->alive.expired())
                call->done(value);
        },
        call);
}

void HtmlView::RootInnerHtmlInPieces(int pieceChars, std::function<void(long)> begin,
                                     std::function<void(const std::string &, bool)> piece)
{
    const int fetch = ++m_fetch;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "id", "i", fetch);
    callInOwnWorld(R"(
        const first = document.all[0];
        if (!first) return -1;
        let text = first.innerHTML;
        if (!text) {
            const second = document.all[1];
            if (!second) return -1;
            text = second.innerHTML || "";
        }
        globalThis.kvSource = {id: id, text: text, at: 0};
        return text.length;)",
                   g_variant_dict_end(&arguments), [this, fetch, pieceChars, begin, piece](JSCValue *value) {
                       if (fetch != m_fetch)
                           return; // a newer fetch took over
                       const long total = value && jsc_value_is_number(value) ? long(jsc_value_to_double(value)) : -1;
                       begin(total);
                       if (total >= 0)
                           requestPiece(fetch, pieceChars, piece);
                   });
}

void HtmlView::requestPiece(int fetch, int pieceChars, std::function<void(const std::string &, bool)> piece)
{
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "id", "i", fetch);
    g_variant_dict_insert(&arguments, "n", "i", pieceChars);
    // Pieces end between the halves of no surrogate pair.
    callInOwnWorld(R"(
        const f = globalThis.kvSource;
        if (!f || f.id !== id) return null;
        let end = Math.min(f.text.length, f.at + n);
        if (end < f.text.length && (f.text.charCodeAt(end - 1) & 0xFC00) === 0xD800) end--;
        const piece = f.text.slice(f.at, end).replace(/\0/g, "\uFFFD");
        f.at = end;
        const last = end >= f.text.length;
        if (last) globalThis.kvSource = null;
        return [piece, last];)",
                   g_variant_dict_end(&arguments), [this, fetch, pieceChars, piece](JSCValue *value) {
                       if (fetch != m_fetch)
                           return;
                       if (!value || !jsc_value_is_array(value)) {
                           piece(std::string(), true); // the page went: what came is what there is
                           return;
                       }
                       g_autoptr(JSCValue) text = jsc_value_object_get_property_at_index(value, 0);
                       g_autoptr(JSCValue) last = jsc_value_object_get_property_at_index(value, 1);
                       g_autofree gchar *utf8 = jsc_value_to_string(text);
                       const bool done = jsc_value_to_boolean(last);
                       const std::string got = utf8 ? utf8 : "";
                       piece(got, done);
                       if (!done)
                           requestPiece(fetch, pieceChars, piece);
                   });
}

void HtmlView::SetBodyInnerHtml(const std::string &text, std::function<void(bool)> done)
{
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "text", "s", text.c_str());
    // A page of frames has a frameset where the body would be: it takes no markup.
    callInOwnWorld("if (!document.body || document.body.localName !== 'body') return false; document.body.innerHTML = text; return true;",
                   g_variant_dict_end(&arguments),
                   [done](JSCValue *value) { done(value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value)); });
}

void HtmlView::SetBodyInnerText(const std::string &text, std::function<void(bool)> done)
{
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "text", "s", text.c_str());
    // The text with its line breaks, as innerText shows it, in a preformatted block: cut at
    // line ends into blocks the engine lays out only when they come into view, so that the
    // markup of a whole large page shows at once.
    callInOwnWorld(R"(
        if (!document.body) return false;
        const pre = document.createElement('pre');
        for (let at = 0; at < text.length;) {
            let end = text.indexOf('\n', Math.min(text.length, at + 32768));
            end = end < 0 ? text.length : end + 1;
            const block = document.createElement('div');
            block.style.contentVisibility = 'auto';
            block.style.containIntrinsicSize = 'auto 40em';
            block.textContent = text.slice(at, end);
            pre.appendChild(block);
            at = end;
        }
        document.body.replaceChildren(pre);
        return true;)",
                   g_variant_dict_end(&arguments),
                   [done](JSCValue *value) { done(value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value)); });
}
