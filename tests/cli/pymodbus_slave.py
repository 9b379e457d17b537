"""An independent Modbus slave for the interoperability test: pymodbus serving holding registers on a serial device.

usage: pymodbus_slave.py DEVICE rtu|ascii
Only slave 1 answers. Holding register 2 starts at 0x1234 and register 3 at 0x5678; every other register starts at 0.
"""
import logging
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartSerialServer
from pymodbus.transaction import ModbusAsciiFramer, ModbusRtuFramer


def main():
    device, framing = sys.argv[1], sys.argv[2]
    logging.basicConfig(level=logging.ERROR)
    values = [0] * 200
    values[2] = 0x1234
    values[3] = 0x5678
    block = ModbusSequentialDataBlock(0, values)
    slave = ModbusSlaveContext(hr=block, zero_mode=True)
    context = ModbusServerContext(slaves={1: slave}, single=False)
    framer = ModbusRtuFramer if framing == "rtu" else ModbusAsciiFramer
    StartSerialServer(context=context, framer=framer, port=device, baudrate=9600, bytesize=8, parity="N",
                      stopbits=1, timeout=0.05, ignore_missing_slaves=True)


if __name__ == "__main__":
    main()
