// Trawlbox: the Trawlkit.Trawler search control. The identifiers below are the
// component's public face; every host that creates or calls the control uses
// these same values.
#pragma once

// Type library Trawlkit 5.0
#define TRAWLKIT_LIBID_STR   "3D1F0E0F-FFB9-4C9B-B1C9-E8EF08C0CF59"
// Dispatch interface _Trawler 1.0
#define TRAWLER_IID_STR      "48E72660-F4F0-40ED-BC0F-143EB7A18E3D"
// Event interface __Trawler 1.0 (no members)
#define TRAWLER_EVENTS_IID_STR "CEEB9DBE-4640-4BC3-853A-5027B51F8FC0"
// Class Trawler 1.0
#define TRAWLER_CLSID_STR    "CF35656B-6EDF-43D3-B463-6F20D3398EEE"

#define TRAWLER_PROGID       "Trawlkit.Trawler"
#define TRAWLER_DISPID_SEARCHFILE 0x60030000

#ifdef _WIN32
#include <windows.h>
#include <objbase.h>

// {CF35656B-6EDF-43D3-B463-6F20D3398EEE}
static const CLSID CLSID_Trawler = {0xCF35656B, 0x6EDF, 0x43D3, {0xB4, 0x63, 0x6F, 0x20, 0xD3, 0x39, 0x8E, 0xEE}};
// {48E72660-F4F0-40ED-BC0F-143EB7A18E3D}
static const IID IID__Trawler = {0x48E72660, 0xF4F0, 0x40ED, {0xBC, 0x0F, 0x14, 0x3E, 0xB7, 0xA1, 0x8E, 0x3D}};
// {CEEB9DBE-4640-4BC3-853A-5027B51F8FC0}
static const IID DIID___Trawler = {0xCEEB9DBE, 0x4640, 0x4BC3, {0x85, 0x3A, 0x50, 0x27, 0xB5, 0x1F, 0x8F, 0xC0}};
// {3D1F0E0F-FFB9-4C9B-B1C9-E8EF08C0CF59}
static const GUID LIBID_Trawlkit = {0x3D1F0E0F, 0xFFB9, 0x4C9B, {0xB1, 0xC9, 0xE8, 0xEF, 0x08, 0xC0, 0xCF, 0x59}};

// The dual interface _Trawler as the vtable that the type library describes.
// Hosts may call SearchFile through it directly or through IDispatch::Invoke
// with TRAWLER_DISPID_SEARCHFILE; both behave the same.
struct _Trawler : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE SearchFile(IDispatch** List, BSTR* StartDir, BSTR* FilePattern,
                                               IDispatch** lbl, VARIANT* result) = 0;
};
// The same IID, as the type's own, for __uuidof(_Trawler).
__CRT_UUID_DECL(_Trawler, 0x48E72660, 0xF4F0, 0x40ED, 0xBC, 0x0F, 0x14, 0x3E, 0xB7, 0xA1, 0x8E, 0x3D)
#endif

#define TRAWLKIT_VERSION_MAJOR 5
#define TRAWLKIT_VERSION_MINOR 0
// Control status flags: set client site first, invisible at run time,
// activate when visible, inside-out, cannot link inside, recompose on resize.
#define TRAWLER_MISCSTATUS 0x20591
// The control's design size, 4590 x 630 twips.
#define TRAWLER_WIDTH_TWIPS 4590
#define TRAWLER_HEIGHT_TWIPS 630
// Resource id of the toolbox picture.
#define TRAWLER_TOOLBOX_BITMAP 30000
// Title of the component's message boxes.
#define TRAWLBOX_TITLE L"Trawl Box"
