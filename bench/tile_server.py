#!/usr/bin/env python3
# A loopback tile server for the comparisons: every /z/x/y.png gets the same
# 256 x 256 PNG after DELAY_MS, as a distant server would answer.
#   tile_server.py PORT DELAY_MS TILE.png
import http.server, sys, time
port, delay, tile = int(sys.argv[1]), int(sys.argv[2]) / 1000.0, open(sys.argv[3], 'rb').read()
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def do_GET(self):
        time.sleep(delay)
        self.send_response(200)
        self.send_header('Content-Type', 'image/png')
        self.send_header('Content-Length', str(len(tile)))
        self.end_headers()
        self.wfile.write(tile)
    def log_message(self, *args):
        pass
http.server.ThreadingHTTPServer(('127.0.0.1', port), Handler).serve_forever()
