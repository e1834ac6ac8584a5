// `vexorin-ide --serve [--port N]`: the page over HTTP on 127.0.0.1 and the bridge over one WebSocket.
#pragma once

namespace vx::host {

// Serves until SIGTERM or SIGINT, then returns 0; returns 101 with a text on stderr when it cannot start.
// `port` 0: any free port.
int run_browser_mode(int port);

}  // namespace vx::host
