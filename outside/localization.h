/* libQRV32Localization.so: the product line's localization library, which carries the
 * installed languages and their translation data. This system ships no such library and
 * works without it in its built-in language; this header fixes what one must export to be
 * used. Shared by the code that loads it and by the test stand-ins.
 *
 * Texts are UTF-16, NUL-terminated, owned by the library and valid while it stays loaded.
 * Booleans are int32_t: 1 true, 0 false. The caller owns every buffer it passes and says how
 * large it is; the library writes at most that much.
 *
 * The library must report version 5.0 (the release number is free). */
#ifndef OSTRAVIX_OUTSIDE_LOCALIZATION_H
#define OSTRAVIX_OUTSIDE_LOCALIZATION_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QRV_LOCALIZATION_MAJOR_VERSION 5
#define QRV_LOCALIZATION_MINOR_VERSION 0

/* One installed language. Index is the language's number in the translation data, from 1. */
typedef struct QrvLocalizationLanguage {
  const uint16_t* ID;
  const uint16_t* Name;
  uint8_t Charset;
  int32_t Index;
} QrvLocalizationLanguage;

int32_t GetLibraryVersion(int32_t* major, int32_t* minor, int32_t* release);
int32_t GetLanguageCount(void);
/* Fills entries[0 .. count) in the library's order. */
int32_t GetLanguageList(QrvLocalizationLanguage* entries, int32_t count);
const uint16_t* GetDefaultLanguageID(void);
const uint16_t* GetDefaultSystemLanguageID(void);
/* The size in bytes of the language's flag picture; 0 when it has none. */
int32_t GetLanguageCountryFlagSize(const uint16_t* languageID);
void GetLanguageCountryFlagData(const uint16_t* languageID, uint8_t* buffer, int32_t size);

/* A resource is the translation data of one program module (numbers 1 to 13; 1 is the
 * library module, the only one this system reads), as a zlib stream (RFC 1950) of UTF-8
 * text: one entry per line (LF or CR LF), each the text identifier ("IDS_<n>") followed,
 * for each language in index order, by the character 0x01 and the text in that language.
 * An empty text stands for none. Inside a text, a backslash followed by 'n' is a line
 * break and two backslashes are one. */
int32_t GetLocalizationResourceSize(int32_t resource);
int32_t GetLocalizationResourceData(int32_t resource, uint8_t* buffer, int32_t size);

#ifdef __cplusplus
}
#endif

#endif
