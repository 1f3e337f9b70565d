#include "AVFoundation/SDKQRScanner.h"

#include "Foundation/NSLog.h"

#include <zbar.h>

// Under C++ the library declares its C interface inside namespace zbar.
using namespace zbar;

namespace sdk {

QRScanner::QRScanner() {
    zbar_image_scanner_t* s = zbar_image_scanner_create();
    if (s) {
        zbar_image_scanner_set_config(s, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
        zbar_image_scanner_set_config(s, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
        // A code's bytes are handed on as they are, not re-encoded by a
        // guessed character set.
        zbar_image_scanner_set_config(s, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    } else {
        NSLog("QRScanner: the code reader could not be made");
    }
    m_pScanner = s;
}

QRScanner::~QRScanner() {
    if (m_pScanner) zbar_image_scanner_destroy(static_cast<zbar_image_scanner_t*>(m_pScanner));
}

std::vector<QRCode> QRScanner::scan(const uint8_t* luma, int width, int height) {
    std::vector<QRCode> codes;
    if (!m_pScanner || !luma || width <= 0 || height <= 0) return codes;
    zbar_image_scanner_t* scanner = static_cast<zbar_image_scanner_t*>(m_pScanner);
    zbar_image_t* image = zbar_image_create();
    if (!image) return codes;
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(width), static_cast<unsigned>(height));
    // The reader only reads the bytes; it frees nothing (no cleanup handler).
    zbar_image_set_data(image, luma, static_cast<unsigned long>(width) * static_cast<unsigned long>(height), nullptr);
    if (zbar_scan_image(scanner, image) > 0) {
        for (const zbar_symbol_t* s = zbar_image_first_symbol(image); s; s = zbar_symbol_next(s)) {
            if (zbar_symbol_get_type(s) != ZBAR_QRCODE) continue;
            QRCode code;
            const char* data = zbar_symbol_get_data(s);
            if (data) code.text.assign(data, zbar_symbol_get_data_length(s));
            const unsigned corners = zbar_symbol_get_loc_size(s);
            for (unsigned i = 0; i < corners; ++i)
                code.corners.push_back(CGPointMake(zbar_symbol_get_loc_x(s, i), zbar_symbol_get_loc_y(s, i)));
            codes.push_back(std::move(code));
        }
    }
    zbar_image_destroy(image);
    return codes;
}

}  // namespace sdk
