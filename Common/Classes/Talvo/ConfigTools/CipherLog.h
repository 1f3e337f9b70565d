#ifndef TALVO_CONFIGTOOLS_CIPHERLOG_H
#define TALVO_CONFIGTOOLS_CIPHERLOG_H

// Sends the configuration decryptor's lines to the engine log: its
// refusals in every flavour, its step-by-step lines in the plug-in's
// flavour only. Safe to call any number of times.
void routeCipherLogToEngine();

#endif
