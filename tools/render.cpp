/* lumidaisy-render: builds one scene and writes it as an 8-bit BMP. */
#include <stdio.h>

int main(void)
{
   fprintf(stderr, "lumidaisy-render: not available yet\n");
   return 2;
}
