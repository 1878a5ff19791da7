#!/usr/bin/env python3
# A receiver on a pseudo-terminal: writes GGA and RMC at 10 Hz for SECONDS
# (a walk near 52.1 N 13.4 E), after writing the slave's path to NAMEFILE,
# then closes its side (the receiver goes away).
#   nmea_feeder.py SECONDS NAMEFILE
import os, pty, sys, time
seconds = float(sys.argv[1]); namefile = sys.argv[2]; hz = 10
m, s = pty.openpty()
open(namefile, 'w').write(os.ttyname(s))
os.close(s)
def cks(body):
    c = 0
    for ch in body: c ^= ord(ch)
    return '%02X' % c
time.sleep(1.5)  # the reader opens the device
t0 = time.time(); i = 0
while time.time() - t0 < seconds:
    lat = 52.1 + 1e-6 * i; lon = 13.4 + 1.5e-6 * i
    d = int(lat); la = '%02d%09.6f' % (d, (lat - d) * 60)
    d2 = int(lon); lo = '%03d%09.6f' % (d2, (lon - d2) * 60)
    tt = time.gmtime(); hh = time.strftime('%H%M%S', tt) + '.%02d' % (i % hz * 10)
    gga = 'GNGGA,%s,%s,N,%s,E,4,16,0.6,52.1,M,41.2,M,1.0,0000' % (hh, la, lo)
    rmc = 'GNRMC,%s,A,%s,N,%s,E,0.50,45.0,131226,,,R' % (hh, la, lo)
    try:
        os.write(m, ('$%s*%s\r\n$%s*%s\r\n' % (gga, cks(gga), rmc, cks(rmc))).encode())
    except OSError:
        break
    i += 1
    time.sleep(max(0, t0 + i / hz - time.time()))
time.sleep(3)
os.close(m)
