// filled by the FFT work
