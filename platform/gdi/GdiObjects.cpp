/*
 * Implements the drawing objects behind the GDI-style calls on top of Qt: colour conversion, font
 * building, the stock objects and system colours, and the creation and querying of bitmaps,
 * brushes, pens, fonts and regions. Each handle is an ObjectData whose lifetime is governed by
 * AddRef and Release, and DeleteObject releases it unless it is stock. The wrappers that
 * FromHandle returns live in one global table keyed by object, so an object has at most one
 * wrapper. A wrapper is made on first request under a mutex and is deleted by the object's
 * destructor, so it never outlives its object.
 */
#include "platform/gdi/GdiObjects.h"

#include "platform/gdi/Dc.h"
#include "platform/res/Resources.h"

#include <QFontMetrics>
#include <QPainterPath>

#include <cmath>
#include <map>
#include <mutex>

namespace platform::gdi {

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Alpha is dropped, since a COLORREF holds only the three colour channels.
COLORREF FromQColor(QColor c) {
    return RGB(c.red(), c.green(), c.blue());
}

// Height follows the LOGFONT sign rule: a negative value is the character height in pixels, a
// positive one is the cell height, and zero gives 13 px. An empty face name or one of the listed
// names maps to Liberation Sans. A weight of 0 or less becomes 400, and any weight above 1000 is
// capped at 1000.
QFont MakeFont(const CString& face, int height, int weight, bool italic, bool underline) {
    QString family = QString::fromStdString(face);
    if (family.isEmpty() || family.compare("Arial", Qt::CaseInsensitive) == 0 ||
        family.compare("MS Sans Serif", Qt::CaseInsensitive) == 0 ||
        family.compare("MS Shell Dlg", Qt::CaseInsensitive) == 0 ||
        family.compare("MS Shell Dlg 2", Qt::CaseInsensitive) == 0 ||
        family.compare("System", Qt::CaseInsensitive) == 0)
        family = "Liberation Sans";
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setItalic(italic);
    font.setUnderline(underline);
    const int w = weight <= 0 ? 400 : std::min(weight, 1000);
    font.setWeight(QFont::Weight(w));
    // For example, a height of -11 gives 11 px, which is used unchanged.
    int px = height == 0 ? 13 : std::abs(height);
    if (height > 0) {
        // A cell height: find the em size whose ascent + descent is the cell.
        QFont probe(font);
        probe.setPixelSize(100);
        QFontMetricsF m(probe);
        const double cell = m.ascent() + m.descent();
        // Scaling is linear from the 100 px probe. If ascent + descent there is 115, a cell of 16
        // gives lround(1600 / 115) = 14 px, and the loop then refines that.
        px = std::max(1, int(std::lround(height * 100.0 / cell)));
        // At most three one-pixel steps are taken toward the integer line height. The guard px > 1
        // keeps shrinking from reaching 0, and the loop may end one step short.
        for (int i = 0; i < 3; ++i) {
            probe.setPixelSize(px);
            const int h = QFontMetrics(probe).height();
            if (h > height && px > 1)
                --px;
            else if (h < height)
                ++px;
            else
                break;
        }
    }
    font.setPixelSize(std::max(1, px));
    return font;
}

namespace {
// Wrappers have different classes, so each entry stores a drop function that deletes its wrapper
// with the right type.
struct WrapperEntry {
    void* wrapper;
    void (*drop)(void*);
};
std::mutex& WrapperMutex() {
    static std::mutex m;
    return m;
}
std::map<ObjectData*, WrapperEntry>& Wrappers() {
    // The map is allocated once and never destroyed, so ObjectData destructors that run late in
    // process exit still find a live table.
    static auto* map = new std::map<ObjectData*, WrapperEntry>;
    return *map;
}
} // namespace

// The entry is removed while the lock is held, but drop runs only after the lock is released. This
// lets anything the wrapper's deletion does use the table again without deadlocking on the
// non-recursive mutex.
ObjectData::~ObjectData() {
    WrapperEntry entry{nullptr, nullptr};
    {
        std::lock_guard lock(WrapperMutex());
        auto it = Wrappers().find(this);
        if (it == Wrappers().end())
            return;
        entry = it->second;
        Wrappers().erase(it);
    }
    entry.drop(entry.wrapper);
}

// operator[] inserts an empty entry for an unseen object, and make fills it only that first time.
// Later calls return the same wrapper, and make runs while the lock is held.
void* Wrapper(ObjectData* object, void* (*make)(ObjectData*), void (*drop)(void*)) {
    if (!object)
        return nullptr;
    std::lock_guard lock(WrapperMutex());
    auto& e = Wrappers()[object];
    if (!e.wrapper)
        e = {make(object), drop};
    return e.wrapper;
}

} // namespace platform::gdi

using namespace platform::gdi;

namespace {

BrushData* MakeStockBrush(int style, COLORREF color) {
    auto* b = new BrushData;
    // The stock flag makes DeleteObject refuse these, so they are never released.
    b->stock = true;
    b->style = style;
    b->color = color;
    return b;
}

PenData* MakeStockPen(int style, COLORREF color) {
    auto* p = new PenData;
    p->stock = true;
    p->style = style;
    p->color = color;
    return p;
}

} // namespace

// Each object is built once, on the first call, through thread-safe static initialisation, and
// none is ever freed. The GUI font uses an em height of 11 px (negative height), while the system
// font uses a cell height of 16 (positive). An unknown index returns nullptr.
HGDIOBJ GetStockObject(int which) {
    static BrushData* white = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    static BrushData* black = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
    static BrushData* hollow = MakeStockBrush(BS_NULL, 0);
    static PenData* whitePen = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    static PenData* blackPen = MakeStockPen(PS_SOLID, 0);
    static PenData* nullPen = MakeStockPen(PS_NULL, 0);
    static FontData* guiFont = [] {
        auto* f = new FontData;
        f->stock = true;
        f->height = -11;
        f->face = "MS Shell Dlg";
        f->font = MakeFont(f->face, f->height, 400);
        return f;
    }();
    // The system font of the classic scheme: a fixed bold face of cell height 16.
    static FontData* systemFont = [] {
        auto* f = new FontData;
        f->stock = true;
        f->height = 16;
        f->weight = FW_BOLD;
        f->face = "System";
        f->font = MakeFont(f->face, f->height, f->weight);
        return f;
    }();
    switch (which) {
    case SYSTEM_FONT:
        return systemFont;
    case WHITE_BRUSH:
        return white;
    case BLACK_BRUSH:
        return black;
    case NULL_BRUSH:
        return hollow;
    case WHITE_PEN:
        return whitePen;
    case BLACK_PEN:
        return blackPen;
    case NULL_PEN:
        return nullPen;
    case DEFAULT_GUI_FONT:
        return guiFont;
    default:
        return nullptr;
    }
}

// These are fixed colours of the classic scheme. Any index not listed falls back to grey 192.
COLORREF GetSysColor(int index) {
    switch (index) {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME:
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
        return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
    case COLOR_ACTIVECAPTION:
        return RGB(10, 36, 106);
    case COLOR_GRADIENTACTIVECAPTION:
        return RGB(166, 202, 240);
    case COLOR_HIGHLIGHTTEXT:
    case COLOR_CAPTIONTEXT:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
    case COLOR_INACTIVECAPTIONTEXT:
        return RGB(212, 208, 200);
    case COLOR_BTNSHADOW:
    case COLOR_INACTIVECAPTION:
        return RGB(128, 128, 128);
    case COLOR_GRAYTEXT:
        return RGB(128, 128, 128);
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW:
        return RGB(64, 64, 64);
    case COLOR_3DLIGHT:
        return RGB(212, 208, 200);
    case COLOR_GRADIENTINACTIVECAPTION:
        return RGB(192, 192, 192);
    default:
        return RGB(192, 192, 192);
    }
}

HBRUSH GetSysColorBrush(int index) {
    // Stock objects live as long as the process, like those of
    // GetStockObject: the table is never destroyed, so no handle handed out
    // dangles during exit and none is lost.
    static std::mutex mutex;
    static auto* brushes = new std::map<int, BrushData*>;
    std::lock_guard lock(mutex);
    // One brush is created per index on its first request, and every caller shares it afterwards.
    auto& b = (*brushes)[index];
    if (!b)
        b = MakeStockBrush(BS_SOLID, GetSysColor(index));
    return b;
}

// This returns FALSE for a null or stock object and does nothing else. Otherwise it calls Release
// once, which drops the handle's reference rather than necessarily freeing the object at once.
BOOL DeleteObject(HGDIOBJ object) {
    if (!object || object->stock)
        return FALSE;
    object->Release();
    return TRUE;
}

// This returns TRUE whenever a handle was held, even when ::DeleteObject refused it as stock, and
// the handle is cleared either way.
BOOL CGdiObject::DeleteObject() {
    if (!m_hObject)
        return FALSE;
    ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return TRUE;
}

// The handle is taken over without AddRef. Attach fails if a handle is already held or the new one
// is null.
BOOL CGdiObject::Attach(HGDIOBJ object) {
    if (m_hObject || !object)
        return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

namespace {

// Wrappers handed out by FromHandle never own the object; they go with it.
template <typename W> W* PermanentWrapper(ObjectData* handle) {
    // The drop lambda clears m_hObject before it deletes the wrapper, so the wrapper's own
    // destruction never treats the dying object as its own.
    return static_cast<W*>(platform::gdi::Wrapper(
        handle,
        [](ObjectData* o) -> void* {
            auto* w = new W;
            w->m_hObject = o;
            return w;
        },
        [](void* w) {
            auto* typed = static_cast<W*>(w);
            typed->m_hObject = nullptr;
            delete typed;
        }));
}

} // namespace

BOOL CBitmap::LoadBitmap(UINT resourceId) {
    // Any previous object is released first, so on failure the CBitmap is left empty.
    DeleteObject();
    auto image = platform::res::Provider().Bitmap(resourceId);
    if (!image || image->isNull())
        return FALSE;
    auto* b = new BitmapData;
    // Conversion to RGB32 gives every bitmap the single pixel format that the rest of the code
    // writes.
    b->image = image->convertToFormat(QImage::Format_RGB32);
    m_hObject = b;
    return TRUE;
}

// Sizes below 1 become 1. A null dc or a colour dc gives a colour bitmap filled black, and a
// monochrome dc gives a monochrome one filled white.
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    DeleteObject();
    auto* b = new BitmapData;
    b->mono = dc && dc->IsMonochrome();
    b->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    b->image.fill(b->mono ? Qt::white : Qt::black);
    m_hObject = b;
    return TRUE;
}

// The planes argument is ignored, and bits are read only at 1 bpp. Any other depth stays all
// black.
BOOL CBitmap::CreateBitmap(int width, int height, UINT, UINT bitsPerPixel, const void* bits) {
    DeleteObject();
    auto* b = new BitmapData;
    b->mono = bitsPerPixel == 1;
    b->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    b->image.fill(Qt::black);
    if (bits && b->mono) {
        // Rows padded to 16 bits, the most significant bit first.
        const auto* p = static_cast<const BYTE*>(bits);
        // For example, width 20 gives ((20 + 15) / 16) * 2 = 4 bytes per row. Pixel x = 10 tests
        // byte 1 against mask 0x80 >> 2 = 0x20, and a set bit becomes white.
        const int stride = ((width + 15) / 16) * 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (p[y * stride + x / 8] & (0x80 >> (x % 8)))
                    b->image.setPixel(x, y, 0xFFFFFFFF);
    }
    m_hObject = b;
    return TRUE;
}

// Monochrome bitmaps report 1 bpp with rows padded to 16 bits, and all others report 32 bpp. Width
// 20 thus gives 4 bytes per row for monochrome and 80 for colour.
int CBitmap::GetBitmap(BITMAP* out) const {
    if (!m_hObject)
        return 0;
    const auto* b = GetHandle();
    *out = BITMAP{};
    out->bmWidth = b->image.width();
    out->bmHeight = b->image.height();
    out->bmBitsPixel = b->mono ? 1 : 32;
    out->bmWidthBytes = b->mono ? ((out->bmWidth + 15) / 16) * 2 : out->bmWidth * 4;
    return int(sizeof(BITMAP));
}

CSize CBitmap::GetBitmapDimension() const {
    return m_hObject ? CSize(GetHandle()->image.width(), GetHandle()->image.height()) : CSize();
}

CBitmap* CBitmap::FromHandle(HBITMAP bitmap) {
    return PermanentWrapper<CBitmap>(bitmap);
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    DeleteObject();
    auto* b = new BrushData;
    b->color = color;
    m_hObject = b;
    return TRUE;
}

// The stock object is stored without AddRef. That causes no harm, because DeleteObject refuses
// stock objects.
BOOL CBrush::CreateStockObject(int which) {
    DeleteObject();
    m_hObject = GetStockObject(which);
    return m_hObject != nullptr;
}

CBrush* CBrush::FromHandle(HBRUSH brush) {
    return PermanentWrapper<CBrush>(brush);
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    DeleteObject();
    auto* p = new PenData;
    p->style = style;
    // A width below 1 is raised to 1.
    p->width = std::max(width, 1);
    p->color = color;
    m_hObject = p;
    return TRUE;
}

// Only height, weight, italic, underline and face are kept, and width, escapement, charset and the
// rest are ignored. A null face is stored as an empty name, which MakeFont maps to Liberation
// Sans.
BOOL CFont::CreateFont(int height, int, int, int, int weight, BYTE italic, BYTE underline, BYTE, BYTE, BYTE,
                       BYTE, BYTE, BYTE, const char* face) {
    DeleteObject();
    auto* f = new FontData;
    f->height = height;
    f->weight = weight;
    f->face = face ? face : "";
    f->font = MakeFont(f->face, height, weight, italic != 0, underline != 0);
    m_hObject = f;
    return TRUE;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf) {
    return CreateFont(lf->lfHeight, lf->lfWidth, 0, 0, lf->lfWeight, lf->lfItalic, lf->lfUnderline,
                      lf->lfStrikeOut, lf->lfCharSet, 0, 0, 0, lf->lfPitchAndFamily, lf->lfFaceName.c_str());
}

BOOL CFont::CreatePointFont(int pointSize10, const char* face) {
    // The size is in tenths of a point at 96 DPI. For example, 90 (9 pt) gives lround(90 * 96 /
    // 720) = 12, passed on as a character height of -12.
    const int px = int(std::lround(pointSize10 * 96.0 / 720.0));
    return CreateFont(-px, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

int CFont::GetLogFont(LOGFONT* out) const {
    if (!m_hObject)
        return 0;
    const auto* f = GetHandle();
    *out = LOGFONT{};
    out->lfHeight = f->height;
    out->lfWeight = f->weight;
    // Italic and underline are read back from the built QFont, and every field not set here stays
    // zero.
    out->lfItalic = f->font.italic();
    out->lfUnderline = f->font.underline();
    out->lfFaceName = f->face;
    return int(sizeof(LOGFONT));
}

CFont* CFont::FromHandle(HFONT font) {
    return PermanentWrapper<CFont>(font);
}

BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) {
    DeleteObject();
    auto* g = new RegionData;
    // Right and bottom are exclusive, while QRect's corner points are inclusive, hence the -1. For
    // example, (0, 0, 0, 0) gives an empty region.
    g->region = QRegion(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
    m_hObject = g;
    return TRUE;
}

BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) {
    DeleteObject();
    auto* g = new RegionData;
    g->region = QRegion(QRect(QPoint(l, t), QPoint(r - 1, b - 1)), QRegion::Ellipse);
    m_hObject = g;
    return TRUE;
}

namespace {
int RegionKind(const QRegion& r) {
    if (r.isEmpty())
        return NULLREGION;
    // A region is classed by its rectangle count alone.
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
} // namespace

// This creates an empty region if none is held. A null or handle-less operand counts as empty, and
// an unknown mode copies a.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    if (!m_hObject)
        CreateRectRgn(0, 0, 0, 0);
    // ra and rb are copied before out is written, so a or b may be this region itself.
    const QRegion ra = a && a->m_hObject ? a->GetHandle()->region : QRegion();
    const QRegion rb = b && b->m_hObject ? b->GetHandle()->region : QRegion();
    QRegion& out = GetHandle()->region;
    switch (mode) {
    case RGN_AND:
        out = ra.intersected(rb);
        break;
    case RGN_OR:
        out = ra.united(rb);
        break;
    case RGN_XOR:
        out = ra.xored(rb);
        break;
    case RGN_DIFF:
        out = ra.subtracted(rb);
        break;
    default:
        out = ra;
        break;
    }
    return RegionKind(out);
}

BOOL CRgn::PtInRegion(int x, int y) const {
    return m_hObject && GetHandle()->region.contains(QPoint(x, y));
}

int CRgn::GetRgnBox(RECT* out) const {
    if (!m_hObject)
        return RGN_ERROR;
    const QRect r = GetHandle()->region.boundingRect();
    *out = r.isEmpty() ? RECT{} : RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    return RegionKind(GetHandle()->region);
}

int CRgn::OffsetRgn(int dx, int dy) {
    if (!m_hObject)
        return RGN_ERROR;
    GetHandle()->region.translate(dx, dy);
    return RegionKind(GetHandle()->region);
}
