/* A program outside the product, built against an installed prefix with the
 * flags of `pkg-config --cflags --libs tavio kepr eu` (as C, and again as
 * C++): it writes a recording through tavio, translates it into a KEPR
 * container, reads that back (the container library is found beside
 * tavio.so, whatever the working folder), parses it with kepr itself and
 * asks eu for a thermocouple value.
 *
 * Usage: installed_client FOLDER   (writes FOLDER/client.dat and .kepr) */
#include <stdio.h>
#include <stdlib.h>

#include "eu.h"
#include "kepr.h"
#include "tavio.h"

static int Fail(const char* what, int code) {
  const char* message = tavio_code_message(code);
  fprintf(stderr, "installed_client: %s: %d (%s)\n", what, code, message != NULL ? message : "?");
  return 1;
}

int main(int argc, char** argv) {
  char recording[1024];
  char container[1024];
  unsigned short sets[2 * 20];
  double count = 0.0;
  int rc = 0;
  int i = 0;
  int handle = -1;
  KEPRParsed parsed;
  if (argc != 2) return 2;
  snprintf(recording, sizeof recording, "%s/client.dat", argv[1]);
  snprintf(container, sizeof container, "%s/client.kepr", argv[1]);

  rc = TAVIO_CreateVelmontDataFile(recording, 0, 2, 100, 10);
  if (rc == TAVIO_OK) rc = TAVIO_SetConversionType(1, "polynomial");
  if (rc == TAVIO_OK) rc = TAVIO_WriteHeader();
  for (i = 0; i < 2 * 20; ++i) sets[i] = (unsigned short)(32767 + i);
  if (rc == TAVIO_OK) rc = TAVIO_WriteBytes(sets, (int)sizeof sets);
  if (rc == TAVIO_OK) rc = TAVIO_CloseWriteFile();
  if (rc != TAVIO_OK) return Fail("writing the recording", rc);

  rc = TAVIO_TranslateFile(container, recording, 5);
  if (rc != TAVIO_OK) return Fail("translating into a container", rc);
  rc = TAVIO_ReadDataFile(container);
  if (rc == TAVIO_OK) rc = TAVIO_GetSampleCount(&count);
  if (rc != TAVIO_OK) return Fail("reading the container", rc);
  TAVIO_CloseReadFile();
  if (count != 20.0) return Fail("sample sets read back", (int)count);

  handle = KEPROpenFile(container, 0);
  if (handle < 0) return Fail("opening the container with kepr", handle);
  rc = KEPRParse(handle, &parsed);
  KEPRCloseReadFile(handle);
  if (rc != 1 || parsed.formType != KEPR_FORM_KEPR || parsed.kepr.channelCount != 2) return Fail("parsing", rc);
  free(parsed.kepr.channels);

  count = EUlookup_c2mv(100.0, 6) - 4.096; /* type K at 100 degrees Celsius */
  if (count > 0.001 || count < -0.001) return Fail("thermocouple lookup", 0);
  printf("installed_client: ok\n");
  return 0;
}
