// The page side of the window bridge, injected at document start into the top frame of the app origin.
#include <string>

#include "host/window_host.h"
#include "lib/json_writer.h"

namespace vx::host {

namespace {

// @TOKEN@ and @ORIGIN@ are replaced by JSON strings. Every other value reaches the page as data.
constexpr std::string_view kScript = R"JS((() => {
  'use strict';
  const ORIGIN = @ORIGIN@;
  if (window.top !== window || window.location.origin !== ORIGIN || window.__VEXORIN_BRIDGE__) return;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.vexorin;
  if (!channel) return;
  const TOKEN = @TOKEN@;
  const post = channel.postMessage.bind(channel);
  const parse = JSON.parse;
  const stringify = JSON.stringify;

  // The host answers with its envelope {"ok":…} as the reply's error text (a reply value would need a
  // JavaScript context on the host's side); any other text is an error as it stands.
  function unpack(text) {
    let answer;
    try {
      answer = parse(text);
    } catch (_) {
      throw text;
    }
    if (answer !== null && typeof answer === 'object' && answer.ok === true) return answer.value;
    if (answer !== null && typeof answer === 'object' && answer.ok === false) throw answer.error;
    throw text;
  }

  // Resolves with the reply value, rejects with the raw error text.
  function invoke(cmd, args) {
    const message = { t: TOKEN, cmd: String(cmd) };
    if (args instanceof Uint8Array) {
      message.bytes = args;
    } else if (args instanceof ArrayBuffer) {
      message.bytes = new Uint8Array(args);
    } else {
      try {
        message.args = stringify(args === undefined ? {} : args);
      } catch (e) {
        return Promise.reject(String(e));
      }
    }
    return post(message).then(
      (text) => {
        const answer = parse(text);
        if (answer.ok) return answer.value;
        throw answer.error;
      },
      (e) => unpack(e && typeof e.message === 'string' ? e.message : String(e)));
  }

  const listeners = new Map();
  function listen(event, handler) {
    const name = String(event);
    let set = listeners.get(name);
    if (!set) listeners.set(name, (set = new Set()));
    const entry = { handler };
    set.add(entry);
    return () => {
      set.delete(entry);
    };
  }
  function deliver(token, name, payloadText) {
    if (token !== TOKEN) return;
    const set = listeners.get(name);
    if (!set || set.size === 0) return;
    const payload = parse(payloadText);
    for (const entry of Array.from(set)) {
      if (!set.has(entry)) continue;
      try {
        entry.handler(payload);
      } catch (e) {
        setTimeout(() => {
          throw e;
        });
      }
    }
  }

  Object.defineProperty(window, '__VEXORIN_BRIDGE__', {
    value: Object.freeze({ invoke, listen }),
    writable: false, configurable: false, enumerable: false,
  });
  Object.defineProperty(window, '__VEXORIN_DELIVER__', {
    value: deliver, writable: false, configurable: false, enumerable: false,
  });

  // alert and confirm become the host's dialogs: alert does not wait, confirm answers a promise.
  window.alert = (message) => {
    invoke('plugin:dialog|message', { message: String(message === undefined ? '' : message) }).catch(() => {});
  };
  window.confirm = (message) =>
    invoke('plugin:dialog|confirm', { message: String(message === undefined ? '' : message) });

  // Links meant for a browser go to the system instead of replacing the page.
  const ROUTED = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const link = e.composedPath().find((n) => n instanceof HTMLAnchorElement || n instanceof SVGAElement);
    if (!link) return;
    const raw = link instanceof SVGAElement ? link.href.baseVal : link.getAttribute('href');
    if (!raw) return;
    const target = link instanceof SVGAElement ? link.target.baseVal : link.target;
    if (target !== '_blank' && !e.ctrlKey && !e.shiftKey) return;
    let url;
    try {
      url = new URL(raw, document.baseURI);
    } catch {
      return;
    }
    if (!ROUTED.includes(url.protocol)) return;
    e.preventDefault();
    invoke('plugin:opener|open_url', { url: url.href }).catch(() => {});
  });
})();
)JS";

// A JSON string is a script string literal too.
std::string json_string(std::string_view s) {
    // The result brings its own quotes: the template has none around its two markers, so a value
    // abc has to arrive as "abc" to form a valid assignment.
    std::string out;
    append_json_string(out, s);
    return out;
}

// Edits text in place, replacing the matches from left to right. The marker must not be empty: an
// empty one matches at every position, so the loop would never end.
void replace_all(std::string& text, std::string_view what, const std::string& with) {
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // marker is not expanded again. With a@TOKEN@b and the four-character replacement "xy", quotes
    // included, the match is at 1, the text becomes a"xy"b, and the next search starts at 5, on
    // the b.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

// Fills a fresh copy of the template on each call. The token ends up as a constant inside the
// script's closure and is used in both directions: invoke sends it as the field t of every
// message, and deliver silently drops an event whose first argument differs from it. The host
// therefore has to deliver events with the same token it passed here.
std::string bridge_script(std::string_view token) {
    std::string script(kScript);
    // The script compares this value with window.location.origin by strict equality and returns
    // before defining anything when they differ. The constant must therefore be spelled exactly as
    // the browser reports the origin, without a trailing slash, or the page gets no bridge at all.
    replace_all(script, "@ORIGIN@", json_string(kAppOrigin));
    // Comes after the origin so that the caller's token is the last text inserted: no later pass
    // scans it, and a token that happened to contain the origin marker would stay as it is.
    replace_all(script, "@TOKEN@", json_string(token));
    return script;
}

}  // namespace vx::host
