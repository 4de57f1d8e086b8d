// ICMP echo through the IP Helper's ICMP service (IcmpCreateFile, IcmpSendEcho).
#pragma once

typedef ULONG IPAddr;

typedef struct ip_option_information {
    UCHAR Ttl;
    UCHAR Tos;
    UCHAR Flags;
    UCHAR OptionsSize;
    UCHAR* OptionsData;
} IP_OPTION_INFORMATION, *PIP_OPTION_INFORMATION;

typedef struct icmp_echo_reply {
    IPAddr Address;
    ULONG Status;
    ULONG RoundTripTime;
    USHORT DataSize;
    USHORT Reserved;
    PVOID Data;
    IP_OPTION_INFORMATION Options;
} ICMP_ECHO_REPLY, *PICMP_ECHO_REPLY;

#define IP_SUCCESS 0
#define IP_REQ_TIMED_OUT 11010
#define IP_GENERAL_FAILURE 11050

// A raw ICMP socket when privileged, otherwise an unprivileged ICMP datagram socket;
// INVALID_HANDLE_VALUE when neither opens.
HANDLE WINAPI IcmpCreateFile();
BOOL WINAPI IcmpCloseHandle(HANDLE icmp);
// Sends one echo request and waits up to timeout ms; returns the number of replies
// written to the reply buffer (0 or 1).
DWORD WINAPI IcmpSendEcho(HANDLE icmp, IPAddr destination, LPVOID requestData, WORD requestSize,
                          PIP_OPTION_INFORMATION requestOptions, LPVOID replyBuffer,
                          DWORD replySize, DWORD timeout);
