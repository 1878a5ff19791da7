#include "geodesy/Trans.h"

#include <cmath>
#include <limits>

namespace kuvo {

// Bessel 1/f and the Clarke 1866 axis differ from the textbook values
// (299.1528128, 6378206.4). Stored coordinates were computed with these, so
// they stay.
const Ellipsoid kEllipsoids[5] = {
    {"Bessel", 6377397.155, 299.152815}, {"Krassowski", 6378245.0, 298.3},  {"WGS84", 6378137.0, 298.257223563},
    {"Hayford", 6378388.0, 297.0},       {"Clarke1866", 6378206.0, 294.98},
};

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNotLoaded = 11004.0;  // value of dx before the first datum shift
constexpr double kUtmScale = 0.9996;
constexpr int kXyzMaxIterations = 30;

enum Row { kBessel = 0, kKrassowski = 1, kWgs84 = 2, kHayford = 3, kClarke1866 = 4 };

// A meridian is derived from the longitude by an int conversion; beyond this
// the conversion would overflow, and such a longitude is garbage anyway.
bool UsableForMeridian(double lon) { return std::isfinite(lon) && std::fabs(lon) <= 1e6; }

// Plain complex number: std::complex multiplication goes through the slow
// NaN-recovery path without -ffast-math, and we need none of it.
struct Cplx {
    double re = 0, im = 0;
};
inline Cplx operator*(Cplx x, Cplx y) { return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re}; }
inline Cplx operator*(Cplx x, double s) { return {x.re * s, x.im * s}; }
inline Cplx& operator+=(Cplx& x, Cplx y) {
    x.re += y.re;
    x.im += y.im;
    return x;
}

// The series below are polynomials in two small quantities (h and l, or dX
// and y) from which all terms of total degree 6 and above are dropped.
// Scaling both quantities by a common factor s turns every term of total
// degree d into a term of s^d, so working with polynomials in s cut after s^5
// and evaluating them at s = 1 keeps exactly the terms of degree 0 to 5.
constexpr int kMaxDegree = 5;

template <class T>
struct TruncPoly {
    T c[kMaxDegree + 1]{};  // c[d]: sum of the terms of total degree d
};

template <class T>
TruncPoly<T> operator*(const TruncPoly<T>& p, const TruncPoly<T>& q) {
    TruncPoly<T> r;
    for (int i = 0; i <= kMaxDegree; ++i)
        for (int j = 0; i + j <= kMaxDegree; ++j) r.c[i + j] += p.c[i] * q.c[j];
    return r;
}

// k[0]*p + k[1]*p^2 + ... + k[4]*p^5 without the terms of degree 6 and above,
// evaluated at s = 1
template <class T>
T PowerSeries(const TruncPoly<T>& p, const double (&k)[5]) {
    T sum{};
    TruncPoly<T> power = p;
    for (int n = 0; n < 5; ++n) {
        if (n > 0) power = power * p;
        for (int d = 0; d <= kMaxDegree; ++d) sum += power.c[d] * k[n];
    }
    return sum;
}

// c, t, eta^2 and N at one latitude: the building blocks of every series.
struct LatTerms {
    double c, t, eta2, N;
};

}  // namespace

CTrans::CTrans(int ellipsoidCode_, int meridian_) : ellipsoidCode(ellipsoidCode_), meridian(meridian_) {
    dx = kNotLoaded;
    switch (ellipsoidCode_) {
        case 0:
            Select(kBessel);
            break;
        case 1:
            Select(kKrassowski);
            break;
        case 4:
            Select(kClarke1866);
            break;
        default:
            Select(kWgs84);
            break;
    }
}

void CTrans::Select(int row) {
    const Ellipsoid& e = kEllipsoids[row];
    ellipsoidName = e.name;
    a = e.a;
    rf = e.rf;
    f = 1.0 / rf;
    b = (1.0 - f) * a;
    polarRadius = a * a / b;
    a2b2 = a * a - b * b;
    e2 = a2b2 / (a * a);
    ep2 = a2b2 / (b * b);
    rho = std::atan(1.0) / 45.0;
}

void CTrans::UseBessel() { Select(kBessel); }
void CTrans::UseKrassowski() { Select(kKrassowski); }
void CTrans::UseWgs84() { Select(kWgs84); }
void CTrans::UseClarke1866() { Select(kClarke1866); }

double CTrans::NormalRadius(double latRad) const {
    const double s = std::sin(latRad);
    return a / std::sqrt(1.0 - e2 * s * s);
}

double CTrans::MeridianRadius(double latRad) const {
    const double s = std::sin(latRad);
    return a * (1.0 - e2) / std::pow(1.0 - e2 * s * s, 1.5);
}

double CTrans::MeridianArc(double latDeg) const {
    const double x = latDeg * rho;
    const double e = ep2, e_2 = e * e, e_3 = e_2 * e, e_4 = e_3 * e;
    return polarRadius *
           ((1 - 3.0 / 4 * e + 45.0 / 64 * e_2 - 175.0 / 256 * e_3 + 11025.0 / 16384 * e_4) * x -
            (3.0 / 4 * e - 15.0 / 16 * e_2 + 525.0 / 512 * e_3 - 2205.0 / 2048 * e_4) / 2 * std::sin(2 * x) +
            (15.0 / 64 * e_2 - 105.0 / 256 * e_3 + 2205.0 / 4096 * e_4) / 4 * std::sin(4 * x) -
            (35.0 / 512 * e_3 - 315.0 / 2048 * e_4) / 6 * std::sin(6 * x) +
            (315.0 / 16384 * e_4) / 8 * std::sin(8 * x));
}

namespace {

LatTerms TermsAt(const CTrans& tr, double latRad) {
    const double c = std::cos(latRad);
    return {c, std::tan(latRad), tr.ep2 * c * c, tr.NormalRadius(latRad)};
}

// Transverse Mercator without scale factor and false easting, expanded about
// the nearest whole degree of latitude. Returns the northing (meridian arc
// included) and the distance from the central meridian.
void TmForward(const CTrans& tr, double lat, double lon, double centralMeridian, double& north, double& east) {
    const double rho = tr.rho;
    const double phi0 = std::trunc(lat + 0.5);
    const double h = (lat - phi0) * rho;
    const double l = (lon - centralMeridian) * rho;
    const auto [c, t, n2, N] = TermsAt(tr, phi0 * rho);
    const double t2 = t * t, n4 = n2 * n2, n6 = n4 * n2;

    const double d[5] = {
        (1 - n2 + n4 - n6) / c,
        t * (1 + n2 - 3 * n4) / (2 * c),
        (1 + 2 * t2 + n2 - 3 * n4 + 6 * t2 * n4) / (6 * c),
        t * (5 + 6 * t2 - n2) / (24 * c),
        (5 + 28 * t2 + 24 * t2 * t2) / (120 * c),
    };
    const double c2 = c * c, c3 = c2 * c, c4 = c3 * c, c5 = c4 * c;
    const double bk[5] = {
        N * c,
        -N * c2 * t / 2,
        -N * c3 * (1 - t2 + n2) / 6,
        N * c4 * t * (5 - t2 + 9 * n2 + 4 * n4) / 24,
        N * c5 * (5 - 18 * t2 + t2 * t2) / 120,
    };

    // w = q(h) + i*l with q the isometric latitude difference
    TruncPoly<Cplx> w;
    w.c[1] = {d[0] * h, l};
    double hk = h;
    for (int k = 1; k < 5; ++k) {
        hk *= h;
        w.c[k + 1] = {d[k] * hk, 0};
    }
    const Cplx xy = PowerSeries(w, bk);

    north = tr.MeridianArc(phi0) + xy.re;
    east = xy.im;
}

}  // namespace

void CTrans::GeoToGk(double lat, double lon, double& rechts, double& hoch) {
    if (meridian == kAutoMeridian) {
        if (!UsableForMeridian(lon)) {
            rechts = hoch = kNaN;
            return;
        }
        meridian = static_cast<int>(std::trunc((lon + 1.5) / 3)) * 3;
    }
    double east = 0;
    TmForward(*this, lat, lon, meridian, hoch, east);
    const int kennziffer = meridian / 3;
    rechts = std::fabs(east + kennziffer * 1e6 + 500000.0);
    if (meridian < 0) rechts = -rechts;
}

void CTrans::GeoToUtm(double lat, double lon, double& east, double& north) {
    if (meridian == kAutoMeridian) {
        if (!UsableForMeridian(lon)) {
            east = north = kNaN;
            return;
        }
        meridian = 6 * static_cast<int>(std::floor((lon + 6) / 6)) - 3;
    }
    // The southern hemisphere mirrors the northern one; no false northing.
    double x = 0, y = 0;
    TmForward(*this, std::fabs(lat), lon, meridian, x, y);
    north = kUtmScale * x;
    if (lat < 0) north = -north;
    const double zone = 30 - std::trunc((meridian + 3.0) / -6.0);
    east = kUtmScale * y + 500000.0 + zone * 1e6;
}

void CTrans::GkToGeo(double rechts, double hoch, double& lat, double& lon) const {
    // Expansion point: the Hochwert read as degrees of meridian, to 0.1 degree.
    const double phi0 = std::trunc(hoch * 900 / 10000000 + 0.5) / 10;
    const double L0 = meridian == kAutoMeridian ? std::trunc(rechts / 1000000) * 3 : meridian;
    const double y = rechts - (L0 / 3) * 1000000 - 500000;
    const double dX = hoch - MeridianArc(phi0);
    const auto [c, t, n2, N] = TermsAt(*this, phi0 * rho);
    const double t2 = t * t, n4 = n2 * n2;
    const double c2 = c * c, c3 = c2 * c, c4 = c3 * c, c5 = c4 * c;
    const double N2 = N * N, N3 = N2 * N, N4 = N3 * N, N5 = N4 * N;

    const double fk[5] = {
        1 / (N * c),
        t / (2 * N2 * c),
        (1 + 2 * t2 + n2) / (6 * N3 * c),
        t * (5 + 6 * t2 + n2 - 4 * n4) / (24 * N4 * c),
        (5 + 28 * t2 + 24 * t2 * t2) / (120 * N5 * c),
    };
    // P = sum F_k z^k with z = dX + i*y has only terms of degree 1 to 5.
    const Cplx z{dX, y};
    TruncPoly<Cplx> P;
    Cplx zk{1, 0};
    for (int k = 0; k < 5; ++k) {
        zk = zk * z;
        P.c[k + 1] = zk * fk[k];
    }

    const double ck[5] = {
        (1 + n2) * c,
        -t * c2 * (1 + 4 * n2 + 3 * n4) / 2,
        -c3 * (1 - t2 + 5 * n2 - 13 * t2 * n2 + 7 * n4 - 27 * t2 * n4) / 6,
        t * c4 * (5 - t2 + 56 * n2 - 40 * t2 * n2) / 24,
        c5 * (5 - 18 * t2 + t2 * t2) / 120,
    };
    TruncPoly<double> q;
    double l = 0;
    for (int d = 1; d <= kMaxDegree; ++d) {
        q.c[d] = P.c[d].re;
        l += P.c[d].im;
    }
    const double dPhi = PowerSeries(q, ck);

    lat = (phi0 * rho + dPhi) / rho;
    lon = L0 + l / rho;
}

void CTrans::UtmToGeo(double east, double north, double& lat, double& lon) const {
    // Eastings above 9,999,999 carry the zone number, smaller ones zone - 30.
    const double e = east > 9999999 ? east - 30500000 : east - 500000;
    const double k = std::round(e / 1000000);
    const double L0 = 6 * k - 3;
    const double y = (e - k * 1000000) / kUtmScale;

    const double n = (a - b) / (a + b);
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
    const double mu = (north / kUtmScale) / ((a + b) / 2 * (1 + n2 / 4 + n4 / 64));
    const double phiF = mu + (3 * n / 2 - 27 * n3 / 32 + 269 * n5 / 512) * std::sin(2 * mu) +
                        (21 * n2 / 16 - 55 * n4 / 32) * std::sin(4 * mu) +
                        (151 * n3 / 96 - 417 * n5 / 128) * std::sin(6 * mu) + (1097 * n4 / 512) * std::sin(8 * mu);

    const auto [c, t, h2, N] = TermsAt(*this, phiF);
    const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2, h4 = h2 * h2;
    const double D = y / N, D2 = D * D, D3 = D2 * D, D4 = D3 * D, D5 = D4 * D, D6 = D5 * D, D7 = D6 * D, D8 = D7 * D;

    const double phi = phiF - (1 + h2) * t * D2 / 2 +
                       (5 + 3 * t2 + 6 * h2 - 6 * t2 * h2 - 3 * h4 - 9 * t2 * h4) * t * D4 / 24 -
                       (61 + 90 * t2 + 45 * t4 + 107 * h2 - 162 * t2 * h2 - 45 * t4 * h2) * t * D6 / 720 +
                       (1385 + 3633 * t2 + 4095 * t4 + 1575 * t6) * t * D8 / 40320;
    const double lam =
        L0 * rho + (D - (1 + 2 * t2 + h2) * D3 / 6 + (5 + 28 * t2 + 24 * t4 + 6 * h2 + 8 * t2 * h2) * D5 / 120 -
                    (61 + 662 * t2 + 1320 * t4 + 720 * t6) * D7 / 5040) /
                       c;
    lat = phi / rho;
    lon = lam / rho;
}

void CTrans::GeoToXyz(double lat, double lon, double h, double& X, double& Y, double& Z) const {
    const double phi = lat * rho, lam = lon * rho;
    const double N = NormalRadius(phi);
    X = (N + h) * std::cos(phi) * std::cos(lam);
    Y = (N + h) * std::cos(phi) * std::sin(lam);
    Z = ((1 - e2) * N + h) * std::sin(phi);
}

void CTrans::XyzToGeo(double X, double Y, double Z, double& lat, double& lon, double& h) const {
    if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z)) {
        lat = lon = h = kNaN;
        return;
    }
    const double p = std::hypot(X, Y);
    if (p == 0) {
        // On the polar axis the latitude equation degenerates; the answer is the pole.
        lat = Z < 0 ? -90.0 : 90.0;
        lon = 0;
        h = std::fabs(Z) - b;
        return;
    }
    // Far from the surface the height's ulp exceeds the tolerance and the
    // iteration can flip between two values for ever, hence the cap.
    double hPrev = 0, N = 1, phi = 0, hNext = 0;
    for (int i = 0; i < kXyzMaxIterations; ++i) {
        phi = std::atan((Z / p) / (1 - e2 * N / (hPrev + N)));
        N = NormalRadius(phi);
        hNext = p / std::cos(phi) - N;
        if (!(std::fabs(hPrev - hNext) > 0.00001)) break;  // also ends on NaN
        hPrev = hNext;
    }
    lat = phi / rho;
    lon = std::atan2(Y, X) / rho;
    h = hNext;
}

int CTrans::Helmert(double X, double Y, double Z, double dX, double dY, double dZ, double scale, double r1, double r2,
                    double r3, double& Xo, double& Yo, double& Zo) const {
    if (dX == kNotLoaded) {
        Xo = X;
        Yo = Y;
        Zo = Z;
        return 0;
    }
    const double k = 1 + scale * 1e-6;
    Xo = (X + r3 * Y - r2 * Z) * k + dX;
    Yo = (Y - r3 * X + r1 * Z) * k + dY;
    Zo = (r2 * X - r1 * Y + Z) * k + dZ;
    return 1;
}

void CTrans::LoadDatumShift() {
    if (dx != kNotLoaded) return;
    // WGS84 -> Bessel; the opposite direction negates them.
    dx = -582.0;
    dy = -105.0;
    dz = -414.0;
    rx = 1.04;
    ry = 0.35;
    rz = -3.08;
    scalePpm = -8.3;
}

void CTrans::BesselToWgs84(double lat, double lon, double h, double& latW, double& lonW, double& hW) {
    LoadDatumShift();
    UseBessel();
    double X, Y, Z;
    GeoToXyz(lat, lon, h, X, Y, Z);
    // Three separate steps (translation, scale, rotation), so this is not the
    // exact inverse of Wgs84ToBessel; the round trip moves points by millimetres.
    const double sec = rho / 3600;
    Helmert(X, Y, Z, -dx, -dy, -dz, 0, 0, 0, 0, X, Y, Z);
    Helmert(X, Y, Z, 0, 0, 0, -scalePpm, 0, 0, 0, X, Y, Z);
    Helmert(X, Y, Z, 0, 0, 0, 0, -rx * sec, -ry * sec, -rz * sec, X, Y, Z);
    UseWgs84();
    XyzToGeo(X, Y, Z, latW, lonW, hW);
}

void CTrans::Wgs84ToBessel(double lat, double lon, double h, double& latB, double& lonB, double& hB) {
    LoadDatumShift();
    UseWgs84();
    double X, Y, Z;
    GeoToXyz(lat, lon, h, X, Y, Z);
    const double sec = rho / 3600;
    Helmert(X, Y, Z, dx, dy, dz, scalePpm, rx * sec, ry * sec, rz * sec, X, Y, Z);
    UseBessel();
    XyzToGeo(X, Y, Z, latB, lonB, hB);
}

void CTrans::GkToWgs84(double rechts, double hoch, double height, double& latB, double& lonB, double& latW,
                       double& lonW, double& hW) {
    UseBessel();
    GkToGeo(rechts, hoch, latB, lonB);
    BesselToWgs84(latB, lonB, height, latW, lonW, hW);
}

void CTrans::Wgs84ToGk(double lat, double lon, double height, double& rechts, double& hoch, double& hB, double& latB,
                       double& lonB) {
    UseWgs84();
    Wgs84ToBessel(lat, lon, height, latB, lonB, hB);
    UseBessel();
    GeoToGk(latB, lonB, rechts, hoch);
}

void CTrans::UtmToWgs84(double east, double north, double height, double& lat, double& lon, double& hOut) {
    UseWgs84();
    UtmToGeo(east, north, lat, lon);
    hOut = height;
}

void CTrans::Wgs84ToUtm(double lat, double lon, double height, double& east, double& north, double& hOut) {
    UseWgs84();
    GeoToUtm(lat, lon, east, north);
    hOut = height;
}

void CTrans::ToWgs84(KoordSystem system, int meridian_, double x, double y, double h, double& lat, double& lon,
                     double& hOut) {
    meridian = meridian_;
    UseWgs84();
    switch (system) {
        case kGeographic:
            lat = y;
            lon = x;
            hOut = h;
            break;
        case kUtm:
            UtmToGeo(x, y, lat, lon);
            hOut = h;
            break;
        default: {
            UseBessel();
            double latB, lonB;
            GkToGeo(x, y, latB, lonB);
            BesselToWgs84(latB, lonB, h, lat, lon, hOut);
            break;
        }
    }
}

bool CTrans::FromWgs84(KoordSystem system, int meridian_, double lat, double lon, double h, double& x, double& y,
                       double& hOut) {
    meridian = meridian_;
    UseWgs84();
    switch (system) {
        case kGeographic:
            x = lon;
            y = lat;
            hOut = h;
            return true;
        case kUtm:
            GeoToUtm(lat, lon, x, y);
            hOut = h;
            return true;
        case kGaussKrueger: {
            double latB, lonB;
            Wgs84ToBessel(lat, lon, h, latB, lonB, hOut);
            UseBessel();
            GeoToGk(latB, lonB, x, y);
            return true;
        }
        default:
            x = y = hOut = kNaN;
            return false;
    }
}

int CTrans::DistanceAzimuth(double lat1, double lon1, double lat2, double lon2, double& distance, double& azimuth) {
    UseWgs84();
    if (lat1 == lat2 && lon1 == lon2) {
        // The series would give 0/0 for the azimuth.
        distance = 0;
        azimuth = 0;
        return 1;
    }
    const double p1 = lat1 * rho, p2 = lat2 * rho;
    const double pm = (p1 + p2) / 2;
    const double d = p2 - pm;
    const double dl = (lon2 - lon1) * rho;

    const double N = NormalRadius(pm);
    const double M = MeridianRadius(pm);
    const double F2 = M * N;  // F squared
    const double t = std::tan(pm), c = std::cos(pm);
    const double V = std::sqrt(1 + ep2 * c * c);
    const double n2 = V * V - 1;
    const double t2 = t * t, c2 = c * c, c3 = c2 * c, c4 = c3 * c;
    const double V2 = V * V, V4 = V2 * V2, V6 = V4 * V2;
    const double d2 = d * d, d3 = d2 * d, dl2 = dl * dl, dl3 = dl2 * dl, dl4 = dl3 * dl;

    const double u = MeridianArc(pm / rho) - MeridianArc(lat1) + N * d / V2 + 1.5 * N * n2 * t * d2 / V4 +
                     N * c2 * t * dl2 / 2 + N * n2 * (1 - t2) * d3 / (2 * V6) +
                     N * c2 * (1 - t2 + n2) * d * dl2 / (2 * V2) - N * c2 * t * d2 * dl2 / V4 +
                     N * c4 * t * (5 - t2) * dl4 / 24;
    const double v = N * c * dl - N * c * t * d * dl / V2 - N * c * (1 + n2 + 3 * n2 * t2) * d2 * dl / (2 * V4) -
                     N * c3 * t2 * dl3 / 6 + N * c * t * d3 * dl / (6 * V6) -
                     N * c3 * t * (2 - t2) * d * dl3 / (6 * V2);

    distance = std::sqrt(u * u + v * v);
    if (distance == 0) {
        azimuth = 0;
        return 1;
    }
    double a0 = std::atan((v / u) * (1 - (u * u - v * v) / (12 * F2)));
    if (u < 0) a0 += 180 * rho;
    azimuth = a0 + u * v / (4 * F2);
    return 1;
}

}  // namespace kuvo
