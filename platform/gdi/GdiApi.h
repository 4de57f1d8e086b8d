// GDI of the Win32 subset: device contexts, bitmaps, brushes, fonts and text layout,
// drawn with cairo and Pango. Memory DCs work without a display.
#pragma once

// Declares opaque handles, the structures and flags that go with them, and the functions that take
// them. A caller creates a device context, selects objects into it, draws or measures, then puts
// the old objects back and deletes its own. The handles are for passing on, not for looking into;
// the implementation turns them back into its objects and refuses those it does not know. Field
// order and sizes matter in the structures, since GetObjectW copies them out as raw bytes.
DECLARE_HANDLE(HDC);
// As a void pointer it accepts the bitmap, brush, font, pen and region handles without a cast;
// going back to a specific type needs one.
typedef void* HGDIOBJ;
// A struct type for each kind lets the compiler reject a brush passed as a bitmap. The pointer
// really holds the address of an implementation object, so the placeholder member must not be
// read.
typedef struct HBITMAP__* HBITMAP;
struct HBITMAP__ {
    int unused;
};
typedef struct HBRUSH__* HBRUSH;
struct HBRUSH__ {
    int unused;
};
typedef struct HFONT__* HFONT;
struct HFONT__ {
    int unused;
};
typedef struct HPEN__* HPEN;
struct HPEN__ {
    int unused;
};
typedef struct HRGN__* HRGN;
struct HRGN__ {
    int unused;
};
DECLARE_HANDLE(HICON);
// The same type as HICON, so overloads cannot tell the two apart.
typedef HICON HCURSOR;

// Right and bottom lie just outside: {10, 10, 20, 15} covers 10 by 5 pixels, as the subtraction in
// FillRect shows.
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *PPOINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *PSIZE, *LPSIZE;

// Counts the terminating NUL, which leaves 31 characters for the name.
#define LF_FACESIZE 32
typedef struct tagLOGFONTW {
    // Negative values give the character height, positive ones the cell height. Ten points at 96
    // dpi are 10 * 96 / 72, rounded to 13, so -13 is stored.
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *PLOGFONTW, *LPLOGFONTW;

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define DEFAULT_CHARSET 1
#define ANSI_CHARSET 0
#define GB2312_CHARSET 134
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0
#define FF_SWISS 0x20

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // GetObjectW reports width * 4, since bitmaps here have 32 bits per pixel: 400 for a width of
    // 100.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // The sign gives the row order: 200 means 200 rows with the bottom one first in memory, -200
    // the same number with the top one first.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

// Blue comes first here, while a COLORREF has red in its lowest byte; copying one over the other
// swaps the two.
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

#define BI_RGB 0L
#define DIB_RGB_COLORS 0

typedef struct _BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    // Scales the whole source: 0 leaves the destination as it is, 255 adds no fading.
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
} BLENDFUNCTION, *PBLENDFUNCTION;
#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

// Raster operations
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// Background modes
#define TRANSPARENT 1
#define OPAQUE 2

// GetDeviceCaps indexes
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
// Stock indexes are also positions in the table of GetStockObject. The gaps, 9 to 12 and 14 to 16,
// give null, and an index above 17 needs a larger table there.
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17
// Its high byte is set, so it cannot be mistaken for white, 0xFFFFFF, or another colour that
// GetPixel returns.
#define CLR_INVALID 0xFFFFFFFFu
#define HGDI_ERROR ((HGDIOBJ)(LONG_PTR)-1)

// DrawText formats
#define DT_TOP 0x00000000
// Left and top are zero, so they cannot be tested with a mask; they hold when the other alignment
// bits are absent.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000

// Regions
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
// These modes share numbers with the region kinds above: 1 is both NULLREGION and RGN_AND. The
// first set is for results, this one for the mode argument.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Device contexts
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// The device context is ignored and may be null; the bitmap is 32-bit either way.
HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy);
// Returns null for a bit count other than 32. Null bits leave the new bitmap zeroed.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
// The memory returned through bits belongs to the bitmap and goes when that is deleted, so callers
// must not free it.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// Returns the object that was selected before. Keep it and select it back before deleting your
// own, because DeleteObject refuses an object that is still selected.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
int GetObjectW(HANDLE object, int size, LPVOID out);
LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);
int GetDeviceCaps(HDC hdc, int index);
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_FONT 6
#define OBJ_BITMAP 7

BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC source, int x1, int y1, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int cx, int cy, HDC source, int x1, int y1, int cx1,
                int cy1, DWORD rop);
BOOL AlphaBlend(HDC dest, int x, int y, int cx, int cy, HDC source, int x1, int y1, int cx1,
                int cy1, BLENDFUNCTION blend);

// Brushes and fills
HBRUSH CreateSolidBrush(COLORREF color);
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC hdc, int x, int y);

// Text
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
HFONT CreateFontIndirectW(const LOGFONTW* font);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
int DrawTextW(HDC hdc, LPCWSTR text, int count, LPRECT rect, UINT format);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, LPSIZE size);
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count);
int MulDiv(int number, int numerator, int denominator);

// Regions: rectangles only.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
BOOL PtInRegion(HRGN region, int x, int y);
int GetRgnBox(HRGN region, LPRECT rect);
int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode);

// Rectangles
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dest, const RECT* source);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL InflateRect(LPRECT rect, int dx, int dy);
BOOL IntersectRect(LPRECT dest, const RECT* a, const RECT* b);
BOOL UnionRect(LPRECT dest, const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL EqualRect(const RECT* a, const RECT* b);

// Bitmap resources (RT_BITMAP, stored as PNG in the resource table).
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
