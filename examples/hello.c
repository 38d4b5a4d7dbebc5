/*
 * hello.c - a small 8051 program to load into the part's RAM.
 *
 * It sets up the serial port for 9600 baud (11.0592 MHz crystal, timer 1 in
 * mode 2), then forever sends "HELLO FROM THE PART" and a line end, and
 * toggles P1.0 after each line, so a LED on P1.0 blinks while the text runs.
 *
 * Build (sdcc from Debian's sdcc package):
 *
 *   sdcc -mmcs51 --code-loc 0x0000 --iram-size 128 hello.c
 *   packihx hello.ihx > hello.hex
 *
 * Then, in ZAV:  load hello.hex  /  verify hello.hex  /  unasm 0 40
 * and DTR OFF lets the part run it (a real part; the simulated one only
 * keeps the bytes).
 */
#include <8051.h>

static void SerialInit(void) {
  SCON = 0x50; /* mode 1: 8 data bits, receiver on */
  TMOD = 0x20; /* timer 1, mode 2: 8-bit auto-reload */
  TH1 = 0xFD;  /* 9600 baud at 11.0592 MHz */
  TR1 = 1;
  TI = 1;      /* the transmitter starts out empty */
}

static void SendChar(char c) {
  while (!TI) {
  }
  TI = 0;
  SBUF = c;
}

static void SendText(const char *text) {
  while (*text != '\0') SendChar(*text++);
}

void main(void) {
  SerialInit();
  for (;;) {
    SendText("HELLO FROM THE PART\r\n");
    P1_0 = !P1_0;
  }
}
