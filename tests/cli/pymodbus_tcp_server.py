"""An independent Modbus TCP server for the network test: pymodbus serving holding registers on 127.0.0.1.

usage: pymodbus_tcp_server.py PORT
Only unit 1 answers. Holding registers 165 and 166 hold the serial number 1193046 (0x00123456), high word first, as
an instrument keeps it; every other register starts at 0.
"""
import logging
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartTcpServer


def main():
    port = int(sys.argv[1])
    logging.basicConfig(level=logging.ERROR)
    values = [0] * 300
    values[165] = 0x0012
    values[166] = 0x3456
    slave = ModbusSlaveContext(hr=ModbusSequentialDataBlock(0, values), zero_mode=True)
    context = ModbusServerContext(slaves={1: slave}, single=False)
    StartTcpServer(context=context, address=("127.0.0.1", port), ignore_missing_slaves=True)


if __name__ == "__main__":
    main()
