/* A packfile that stops writing at the first failure: the library's own
 * packfile, once a write has failed, tries the write again for every byte
 * that follows, and a picture of millions of bytes makes as many failing
 * writes before its writer learns of the failure.
 */
#include "app/checked_pack.h"

#include <stdlib.h>
#include <string.h>

#define CHECKED_BLOCK 65536   /* bytes passed on to the parent at once */

struct checked_pack {
   PACKFILE *parent;
   int failed;
   long used;
   unsigned char block[CHECKED_BLOCK];
};

/* pass_on:
 *  The block's bytes to the parent, unless a write failed before. 0 when
 *  every write so far went through.
 */
static int pass_on(checked_pack *c)
{
   if (!c->failed && c->used > 0 && pack_fwrite(c->block, c->used, c->parent) != c->used)
      c->failed = 1;
   if (!c->failed && pack_ferror(c->parent))
      c->failed = 1;
   c->used = 0;
   return c->failed ? -1 : 0;
}

static long checked_fwrite(AL_CONST void *data, long n, void *user)
{
   checked_pack *c = (checked_pack *)user;
   const unsigned char *from = (const unsigned char *)data;
   long done = 0;

   while (done < n && !c->failed) {
      long room = CHECKED_BLOCK - c->used, take = (n - done < room) ? n - done : room;
      memcpy(c->block + c->used, from + done, (size_t)take);
      c->used += take;
      done += take;
      if (c->used == CHECKED_BLOCK && pass_on(c) != 0)
         return 0;
   }
   return c->failed ? 0 : done;
}

static int checked_putc(int ch, void *user)
{
   checked_pack *c = (checked_pack *)user;
   unsigned char byte = (unsigned char)ch;

   if (c->failed)
      return EOF;
   c->block[c->used++] = byte;
   if (c->used == CHECKED_BLOCK && pass_on(c) != 0)
      return EOF;
   return byte;
}

static int checked_fclose(void *user)
{
   checked_pack *c = (checked_pack *)user;
   int failed = pass_on(c) != 0;

   failed = (pack_fclose(c->parent) != 0) || failed;
   free(c);
   return failed ? -1 : 0;
}

static int checked_ferror(void *user)
{
   return ((checked_pack *)user)->failed;
}

/* Reading and seeking: a file made for writing has none. */
static int checked_getc(void *)
{
   return EOF;
}

static int checked_ungetc(int, void *)
{
   return EOF;
}

static long checked_fread(void *, long, void *)
{
   return 0;
}

static int checked_fseek(void *, int)
{
   return -1;
}

static int checked_feof(void *)
{
   return 0;
}

static const PACKFILE_VTABLE checked_vtable = {
   checked_fclose, checked_getc, checked_ungetc, checked_fread, checked_putc,
   checked_fwrite, checked_fseek, checked_feof, checked_ferror,
};

PACKFILE *pack_open_checked(PACKFILE *parent)
{
   checked_pack *c = (checked_pack *)malloc(sizeof(checked_pack));
   PACKFILE *f;

   if (!c) {
      pack_fclose(parent);
      return NULL;
   }
   c->parent = parent;
   c->failed = 0;
   c->used = 0;
   f = pack_fopen_vtable(&checked_vtable, c);
   if (!f) {
      free(c);
      pack_fclose(parent);
   }
   return f;
}
