def generate(data_dir, manifest):
    pass
